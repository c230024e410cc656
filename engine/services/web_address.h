// Opens web addresses (store pages, the privacy page) in the player's browser. Only http and
// https addresses are opened; the browser is started as a program of its own with the address
// as its one argument, never through a shell. Headless runs log the address instead.
#pragma once

#include "engine/core/service.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace iw {

// Why an address may not be opened, or no value when it may. Accepted: the scheme http or
// https (in any case), then "//", a host of letters, digits, '-', '.', '_', '~' (or an IPv6
// address in brackets) with an optional port, then any printable ASCII. Refused: every other
// scheme, control characters, blanks, bytes outside ASCII and user names before the host.
std::optional<std::string> webAddressProblem(std::string_view address);

class WebAddress : public Service {
public:
    enum class Mode { Log, Open };

    explicit WebAddress(Mode mode = Mode::Log) : mode(mode) {}

    std::string program = "xdg-open";  // found on PATH; started with the address

    // True when the address was accepted and (in Open mode) its program started. A refused
    // address or a program that cannot start gives an error line.
    virtual bool open(std::string_view address);
    // Every accepted address, in order.
    const std::vector<std::string>& opened() const { return accepted; }

protected:
    // Starts `program` with the address; false (and why) when it cannot start.
    virtual bool launch(const std::string& address, std::string& why);

private:
    Mode mode;
    std::vector<std::string> accepted;
};

}  // namespace iw
