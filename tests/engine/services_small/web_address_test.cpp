/*
 * Checks which web addresses may be opened and how they reach the browser program.
 * webAddressProblem() is tested alone against a table of addresses and the exact complaint for
 * each. The WebAddress service is then tested with a small recorder program in place of a browser,
 * which writes the arguments it received to a file named by an environment variable. That file
 * shows both that a program was started with the right text and, when it is absent, that none was.
 */
#include "engine/services/web_address.h"

#include "tests/support/test_world.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

namespace iw {
namespace {

struct Address {
    const char* text;
    const char* problem;  // nullptr when it may be opened
};

class WebAddresses : public ::testing::TestWithParam<Address> {};

TEST_P(WebAddresses, OnlyHttpAndHttpsOpen) {
    std::optional<std::string> problem = webAddressProblem(GetParam().text);
    if (GetParam().problem) {
        // value_or() lets an address that was wrongly accepted fail with readable text, where
        // dereferencing an empty optional would be undefined behaviour.
        EXPECT_EQ(problem.value_or("(accepted)"), GetParam().problem);
    } else {
        EXPECT_FALSE(problem) << *problem;
    }
}

constexpr const char* kNoScheme = "it does not begin with a scheme such as \"https:\"";

INSTANTIATE_TEST_SUITE_P(
    Cases, WebAddresses,
    ::testing::Values(
        Address{"https://play.example.com/store/apps/details?id=com.iw.game", nullptr},
        Address{"http://example.com", nullptr},
        Address{"HTTPS://EXAMPLE.COM/Privacy", nullptr},
        Address{"https://example.com:8443/a#b", nullptr},
        Address{"https://[2001:db8::1]/", nullptr},
        Address{"https://sub_domain.example.com/$(id);x", nullptr},
        Address{"ftp://example.com/file", "only http and https are allowed, not \"ftp\""},
        Address{"file:///etc/passwd", "only http and https are allowed, not \"file\""},
        Address{"javascript:alert(1)", "only http and https are allowed, not \"javascript\""},
        Address{"mailto:someone@example.com", "only http and https are allowed, not \"mailto\""},
        Address{"market://details?id=x", "only http and https are allowed, not \"market\""},
        Address{"httpx://example.com", "only http and https are allowed, not \"httpx\""},
        Address{"data:text/html,<b>hi</b>", "only http and https are allowed, not \"data\""},
        Address{"", "it is empty"},
        Address{"example.com", kNoScheme},
        Address{"//example.com/x", kNoScheme},
        Address{"-https://example.com", kNoScheme},
        Address{"1http://example.com", kNoScheme},
        Address{"http//example.com", kNoScheme},
        Address{" https://example.com", "it contains a blank"},
        Address{"https://exa mple.com", "it contains a blank"},
        Address{"https://example.com/\n--help", "it contains a control character"},
        Address{"https://example.com/\x7f", "it contains a control character"},
        Address{"https://example.com/\xc3\xa9", "it contains a byte outside ASCII"},
        Address{"http:/example.com", "it has no \"//\" after the scheme"},
        Address{"https:example.com", "it has no \"//\" after the scheme"},
        Address{"https://", "it has no host"},
        Address{"https:///path", "it has no host"},
        Address{"https://user:pw@example.com", "it names a user before the host"},
        Address{"https://exa%6Dple.com", "its host \"exa%6Dple.com\" is not a host name"},
        Address{"https://example.com:", "its port is empty"},
        Address{"https://example.com:80a", "its port \"80a\" is not a number"},
        Address{"https://[::1", "its IPv6 host has no closing ']'"},
        Address{"https://[zz]/", "its IPv6 host is not an address"}));

class WebAddressService : public test::TestWorld {
protected:
    // The process id keeps test processes running side by side from sharing one record. Tests
    // within a process do share the path, so it has to be removed between them.
    std::filesystem::path record =
        std::filesystem::temp_directory_path() / ("iw_web_args_" + std::to_string(getpid()));
    // Without this a later test could read an earlier test's record, or find one where it expects
    // none.
    ~WebAddressService() override {
        std::filesystem::remove(record);
        unsetenv("IW_RECORD_ARGS_FILE");
    }
    // What the started program wrote, waiting for it as a browser would take a moment.
    std::vector<std::string> recordedArguments() {
        // Waits at most 500 * 10 ms = 5 s. The recorder renames its finished file into place, so
        // the file can be read as soon as it exists. If it never appears, the stream fails to open
        // and the empty list makes the caller's comparison fail.
        for (int i = 0; i < 500 && !std::filesystem::exists(record); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::ifstream in(record);
        std::vector<std::string> lines;
        for (std::string l; std::getline(in, l);) lines.push_back(l);
        return lines;
    }
};

TEST_F(WebAddressService, AHeadlessRunLogsTheAddressInsteadOfOpeningIt) {
    auto& web = world.addService(std::make_unique<WebAddress>());
    // The recorder is set up even though nothing should start, so that a launch by mistake would
    // leave a file behind.
    web.program = IW_RECORD_ARGS;
    setenv("IW_RECORD_ARGS_FILE", record.c_str(), 1);
    EXPECT_TRUE(web.open("https://example.com/privacy"));
    EXPECT_TRUE(world.log().contains(
        "Web address (not opened in a headless run): https://example.com/privacy"));
    // The address is listed as opened although it was only logged, which lets headless tests see
    // what the game asked for.
    EXPECT_EQ(web.opened(), std::vector<std::string>{"https://example.com/privacy"});
    // Starting a program takes a moment; checking at once could miss a record that was about to
    // appear.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(std::filesystem::exists(record));
}

TEST_F(WebAddressService, ARefusedAddressIsLoggedWithItsControlCharactersVisible) {
    auto& web = world.addService(std::make_unique<WebAddress>(WebAddress::Mode::Open));
    EXPECT_FALSE(web.open("file:///etc/passwd"));
    // The carriage return and line feed must reach the log as \x0D and \x0A. Written raw, they
    // would end the log line and let the address add a line of its own.
    EXPECT_FALSE(web.open("https://x.com/\r\nInjected: yes"));
    EXPECT_TRUE(web.opened().empty());
    EXPECT_TRUE(world.log().contains(
        "Refusing to open the web address \"file:///etc/passwd\": only http and https are "
        "allowed, not \"file\""));
    EXPECT_TRUE(world.log().contains(
        "Refusing to open the web address \"https://x.com/\\x0D\\x0AInjected: yes\": it "
        "contains a control character"));
}

TEST_F(WebAddressService, TheProgramGetsTheAddressAsItsOneArgumentWithoutAShell) {
    auto& web = world.addService(std::make_unique<WebAddress>(WebAddress::Mode::Open));
    web.program = IW_RECORD_ARGS;
    // The variable is set in this process and reaches the recorder through the environment it
    // inherits.
    setenv("IW_RECORD_ARGS_FILE", record.c_str(), 1);
    // A shell would split this at ';' and '&' and run "$(...)"; started directly it is text.
    const std::string address = "https://example.com/a?b=1&c=$(touch%20x);d=`id`|e";
    ASSERT_TRUE(web.open(address));
    // The first line is the recorder's argument count, without the program's own name. A count of
    // 1 shows that the address was not split, and the second line that it was not altered.
    EXPECT_EQ(recordedArguments(), (std::vector<std::string>{"1", address}));
    EXPECT_TRUE(world.log().contains("Opening web address: " + address));
}

TEST_F(WebAddressService, AProgramThatCannotStartIsAnError) {
    auto& web = world.addService(std::make_unique<WebAddress>(WebAddress::Mode::Open));
    web.program = "/nonexistent/iw-browser";
    // The failure to start is known by the time open() returns, so the caller gets false and the
    // log names the system's reason.
    EXPECT_FALSE(web.open("https://example.com"));
    EXPECT_TRUE(world.log().contains(
        "Could not open the web address https://example.com: cannot start "
        "/nonexistent/iw-browser: No such file or directory"));
}

}  // namespace
}  // namespace iw
