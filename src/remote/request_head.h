// SPDX-License-Identifier: GPL-3.0-or-later
// The head of an HTTP/1.1 request as the remote control's gate reads it
// before anything else of the request: the request line and the header
// fields, and what the gate decides from them alone (the body is never
// read to decide). Plain C++, so that the fuzzer and the tests call it
// directly.
//
//   request-line = method SP request-target SP "HTTP/1." DIGIT CRLF
//   header-field = name ":" OWS value OWS CRLF      (no folded lines)
//   head         = request-line *header-field CRLF
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace t6::remote {

inline constexpr std::size_t kMaxHeadBytes = 16 * 1024;
inline constexpr std::size_t kMaxBodyBytes = 64 * 1024;

struct RequestHead {
    std::string method;
    std::string path;                                         // the target before '?', still percent-encoded
    std::string query;                                        // after '?', without it
    std::vector<std::pair<std::string, std::string>> fields;  // names in lower case
    std::size_t size = 0;                                     // bytes up to and with the empty line

    // The value of the first field of that (lower-case) name.
    std::optional<std::string_view> Field(std::string_view name) const;
    // How many fields have that name.
    std::size_t Count(std::string_view name) const;
};

enum class HeadState { Incomplete, Complete, Malformed, TooLarge };

struct HeadParse {
    HeadState state = HeadState::Incomplete;
    RequestHead head;
};

// Reads the head at the start of `bytes` (what has arrived so far).
HeadParse ParseRequestHead(std::string_view bytes);

// One query parameter's value, percent-decoded; nothing when absent.
std::optional<std::string> QueryValue(std::string_view query, std::string_view name);

// Where a request goes once the gate lets it through.
enum class Route { Page, Api, Events, Other };

struct GateVerdict {
    int status = 0;  // 0: let through; else the status to answer with
    Route route = Route::Other;
    std::string error;  // the reason, for the answer's body
};

struct GateRules {
    std::string token;
    bool eventsFull = false;  // as many event clients as allowed
};

// The whole decision on a complete head, in this order: the body's size
// (413, 411 for a body of unknown length), the WebSocket handshake of the
// events (token in the query, Origin, room for one more client), then every
// other /api/ request (Origin, the bearer token).
GateVerdict Judge(const RequestHead& head, const GateRules& rules);

// Compares in time that does not depend on where the texts differ.
bool SameSecret(std::string_view a, std::string_view b);

}  // namespace t6::remote
