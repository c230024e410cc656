/*
 * Checks a web address against a strict form and, if it passes, hands it to an external program as
 * a single argument. open() asks webAddressProblem(), which looks at the bytes, then the scheme,
 * and leaves the host and port to hostProblem(). Accepted addresses are recorded before the mode
 * is looked at, so the list also holds those whose launch() failed.
 */
#include "engine/services/web_address.h"

#include "engine/core/world.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace iw {

namespace {

bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }

// Changes only A to Z, whatever the locale.
std::string lowered(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return out;
}

// A log line must not carry the address's control characters: write them as \xNN.
std::string printable(std::string_view s) {
    std::string out;
    // Unsigned, so that the byte 0xE9 is written as \xE9 and not sign-extended to a longer number.
    for (unsigned char c : s) {
        if (c >= 0x20 && c < 0x7f) {
            out += char(c);
        } else {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02X", c);
            out += buf;
        }
    }
    return out;
}

// Takes what stands between "//" and the path, and returns the first problem found, or no value.
// The bracketed form is handled apart because the colons inside the brackets belong to the host,
// not to the port.
std::optional<std::string> hostProblem(std::string_view authority) {
    if (authority.find('@') != std::string_view::npos) return "it names a user before the host";
    std::string_view host = authority, port;
    if (!authority.empty() && authority[0] == '[') {
        size_t close = authority.find(']');
        if (close == std::string_view::npos) return "its IPv6 host has no closing ']'";
        std::string_view inside = authority.substr(1, close - 1);
        if (inside.empty() || inside.find_first_not_of("0123456789abcdefABCDEF:.") !=
                                  std::string_view::npos)
            return "its IPv6 host is not an address";
        host = authority.substr(0, close + 1);
        std::string_view rest = authority.substr(close + 1);
        if (!rest.empty() && rest[0] != ':') return "its host is followed by stray characters";
        port = rest.empty() ? rest : rest.substr(1);
        if (!rest.empty() && port.empty()) return "its port is empty";
    } else {
        size_t colon = authority.find(':');
        // Without a colon the position is npos, and substr() then yields the whole authority.
        host = authority.substr(0, colon);
        if (colon != std::string_view::npos) {
            port = authority.substr(colon + 1);
            if (port.empty()) return "its port is empty";
        }
        if (host.empty()) return "it has no host";
        for (char c : host)
            if (!isAsciiLetter(c) && !isAsciiDigit(c) && c != '-' && c != '.' && c != '_' &&
                c != '~')
                return "its host \"" + std::string(host) + "\" is not a host name";
    }
    // The split is at the first colon, so "host:1:2" gives the port "1:2" and is refused here.
    // Without a port the loop has nothing to check.
    for (char c : port)
        if (!isAsciiDigit(c)) return "its port \"" + std::string(port) + "\" is not a number";
    return std::nullopt;
}

}  // namespace

std::optional<std::string> webAddressProblem(std::string_view address) {
    if (address.empty()) return "it is empty";
    // Unsigned again: where char is signed, bytes from 0x80 up would be negative and be reported
    // as control characters.
    for (unsigned char c : address) {
        if (c < 0x20 || c == 0x7f) return "it contains a control character";
        if (c == ' ') return "it contains a blank";
        if (c >= 0x80) return "it contains a byte outside ASCII";
    }
    size_t colon = address.find(':');
    std::string_view scheme = address.substr(0, colon);
    // Without any colon the scheme is the whole address, so the npos test must refuse it. The
    // first character has to be a letter; the loop below also admits digits, '+', '-' and '.'.
    bool schemeOk = colon != std::string_view::npos && !scheme.empty() &&
                    isAsciiLetter(scheme[0]);
    for (char c : scheme)
        schemeOk = schemeOk && (isAsciiLetter(c) || isAsciiDigit(c) || c == '+' || c == '-' ||
                                c == '.');
    if (!schemeOk) return "it does not begin with a scheme such as \"https:\"";
    std::string name = lowered(scheme);
    if (name != "http" && name != "https")
        return "only http and https are allowed, not \"" + name + "\"";
    std::string_view rest = address.substr(colon + 1);
    if (rest.substr(0, 2) != "//") return "it has no \"//\" after the scheme";
    rest.remove_prefix(2);
    // From "//host:80/a?b" only "host:80" is passed on. With no '/', '?' or '#' the whole rest is
    // the authority.
    return hostProblem(rest.substr(0, rest.find_first_of("/?#")));
}

bool WebAddress::open(std::string_view address) {
    Log& log = world().log();
    if (auto problem = webAddressProblem(address)) {
        log.error(str("Refusing to open the web address \"", printable(address), "\": ",
                      *problem));
        return false;
    }
    // From here on the address is known to be printable ASCII, so the log lines below can carry it
    // unescaped.
    std::string text(address);
    accepted.push_back(text);
    if (mode == Mode::Log) {
        log.info(str("Web address (not opened in a headless run): ", text));
        return true;
    }
    std::string why;
    if (!launch(text, why)) {
        log.error(str("Could not open the web address ", text, ": ", why));
        return false;
    }
    log.info(str("Opening web address: ", text));
    return true;
}

// Forks twice so that the browser belongs to init and leaves no zombie behind; a pipe closed
// on exec tells whether the program started, and carries errno back when it did not.
bool WebAddress::launch(const std::string& address, std::string& why) {
    int fds[2];
    // Close-on-exec makes a successful exec close the grandchild's write end, which the parent
    // reads as end of file.
    if (pipe2(fds, O_CLOEXEC) != 0) {
        why = std::strerror(errno);
        return false;
    }
    // Built before forking: the child only calls what is safe between fork and exec.
    std::string prog = program;
    char* argv[] = {prog.data(), const_cast<char*>(address.c_str()), nullptr};
    pid_t child = fork();
    if (child < 0) {
        why = std::strerror(errno);
        close(fds[0]);
        close(fds[1]);
        return false;
    }
    if (child == 0) {
        close(fds[0]);
        // The child exits right after this second fork, so waitpid() below returns quickly,
        // however long the browser runs.
        pid_t grandchild = fork();
        if (grandchild == 0) {
            execvp(argv[0], argv);
            int err = errno;
            ssize_t ignored = write(fds[1], &err, sizeof err);
            (void)ignored;
            // Unlike exit(), _exit() runs no exit handlers and flushes no stdio buffers copied
            // from the game.
            _exit(127);
        }
        _exit(grandchild < 0 ? 1 : 0);
    }
    // The parent must drop its own write end, or the read below would never see end of file.
    close(fds[1]);
    int status = 0;
    waitpid(child, &status, 0);
    int err = 0;
    ssize_t got;
    do {
        // Blocks until the grandchild has either started the program (0 bytes) or sent its errno
        // (sizeof err bytes). A signal may interrupt the read, which is then repeated.
        got = read(fds[0], &err, sizeof err);
    } while (got < 0 && errno == EINTR);
    close(fds[0]);
    // Exit status 1 means that the second fork failed, so no errno came through the pipe.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        why = "the program could not be started";
        return false;
    }
    if (got == sizeof err) {
        why = str("cannot start ", program, ": ", std::strerror(err));
        return false;
    }
    return true;
}

}  // namespace iw
