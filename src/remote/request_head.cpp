// SPDX-License-Identifier: GPL-3.0-or-later
#include "remote/request_head.h"

#include <algorithm>
#include <cctype>

namespace t6::remote {
namespace {

// Turns the first bytes of an HTTP connection into a verdict on the request. ParseRequestHead
// splits the head into lines, has ParseRequestLine and then ParseField check and copy them into a
// RequestHead, and reports whether the head is incomplete, complete, malformed or too large. Judge
// works on a complete head only: it picks the route from the path, checks the body's declared
// length, then applies the origin and token checks of that route. Nothing is kept between calls,
// so parsing starts over from the first byte whenever more have arrived.
constexpr std::string_view kEventsPath = "/api/v1/events";

bool IsTokenChar(char c) {
    // RFC 9110 tchar.
    return std::isalnum(static_cast<unsigned char>(c)) ||
           std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

std::string Lower(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return lower;
}

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

bool ParseRequestLine(std::string_view line, RequestHead& head) {
    const std::size_t firstSpace = line.find(' ');
    if (firstSpace == std::string_view::npos || firstSpace == 0) return false;
    const std::size_t secondSpace = line.find(' ', firstSpace + 1);
    // Any further space ends up in the version and fails its length check: in "GET /a b HTTP/1.1"
    // the version would be "b HTTP/1.1", 10 characters instead of 8.
    if (secondSpace == std::string_view::npos) return false;
    const std::string_view method = line.substr(0, firstSpace);
    const std::string_view target = line.substr(firstSpace + 1, secondSpace - firstSpace - 1);
    const std::string_view version = line.substr(secondSpace + 1);
    if (!std::all_of(method.begin(), method.end(), IsTokenChar)) return false;
    if (target.empty() || target.front() != '/') return false;
    // The unsigned parameter matters: with a signed char, bytes from 0x80 up would be negative and
    // be caught by the wrong half of the test. Non-ASCII text must therefore arrive
    // percent-encoded.
    if (std::any_of(target.begin(), target.end(), [](unsigned char c) { return c <= ' ' || c >= 0x7F; })) return false;
    if (version.size() != 8 || !version.starts_with("HTTP/1.") || !std::isdigit(static_cast<unsigned char>(version[7])))
        return false;
    head.method = std::string(method);
    const std::size_t question = target.find('?');
    // Without a '?' the position is npos and substr takes the whole target. "/x?a=1" gives the
    // path "/x" and the query "a=1".
    head.path = std::string(target.substr(0, question));
    head.query = question == std::string_view::npos ? std::string() : std::string(target.substr(question + 1));
    return true;
}

bool ParseField(std::string_view line, RequestHead& head) {
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos || colon == 0) return false;
    const std::string_view name = line.substr(0, colon);
    // A space before the colon, as in "Host : x", fails here because a space is no token
    // character.
    if (!std::all_of(name.begin(), name.end(), IsTokenChar)) return false;
    const std::string_view value = Trimmed(line.substr(colon + 1));
    // Unlike in the target, bytes from 0x80 up are let through in a value, and so is a tab inside
    // it.
    if (std::any_of(value.begin(), value.end(), [](unsigned char c) { return (c < ' ' && c != '\t') || c == 0x7F; }))
        return false;
    // Field and Count compare names exactly, so they rely on this lowering. The value keeps its
    // case.
    head.fields.emplace_back(Lower(name), std::string(value));
    return true;
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Decodes '+' as a space and "%41" as 'A' (4 * 16 + 1). One bad escape voids the whole text
// instead of being copied as it stands.
std::optional<std::string> PercentDecoded(std::string_view text) {
    std::string decoded;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') {
            decoded += ' ';
        } else if (text[i] == '%') {
            // Both digits must lie inside the text: "%4" has size 2, and 0 + 2 >= 2 refuses it.
            if (i + 2 >= text.size()) return std::nullopt;
            const int high = HexValue(text[i + 1]), low = HexValue(text[i + 2]);
            if (high < 0 || low < 0) return std::nullopt;
            decoded += char(high * 16 + low);
            i += 2;
        } else {
            decoded += text[i];
        }
    }
    return decoded;
}

GateVerdict Refuse(int status, Route route, std::string error) { return {status, route, std::move(error)}; }

// An Origin is accepted when it names exactly the scheme, host and port the
// request was sent to (its Host field); a request without one (a script)
// is judged by its token alone.
bool OriginAccepted(const RequestHead& head) {
    const auto origin = head.Field("origin");
    if (!origin) return true;
    const auto host = head.Field("host");
    return host && head.Count("origin") == 1 && *origin == "http://" + std::string(*host);
}

}  // namespace

// The view points into `fields`, so it is valid only while the head lives and its fields stay
// unchanged.
std::optional<std::string_view> RequestHead::Field(std::string_view name) const {
    for (const auto& [fieldName, value] : fields)
        if (fieldName == name) return value;
    return std::nullopt;
}

std::size_t RequestHead::Count(std::string_view name) const {
    return std::size_t(std::count_if(fields.begin(), fields.end(), [&](const auto& f) { return f.first == name; }));
}

HeadParse ParseRequestHead(std::string_view bytes) {
    HeadParse parse;
    const std::size_t end = bytes.find("\r\n\r\n");
    if (end == std::string_view::npos) {
        // With the limit already reached and no empty line found, more bytes cannot help; one byte
        // fewer still counts as Incomplete.
        parse.state = bytes.size() >= kMaxHeadBytes ? HeadState::TooLarge : HeadState::Incomplete;
        return parse;
    }
    // The buffer may hold more than the limit, so an end that was found can still lie beyond it.
    if (end + 4 > kMaxHeadBytes) {
        parse.state = HeadState::TooLarge;
        return parse;
    }
    parse.head.size = end + 4;
    // Keeps the CRLF of the last line but not that of the empty line. Every pass of the loop thus
    // finds a line end, and lineEnd is never npos.
    std::string_view rest = bytes.substr(0, end + 2);
    bool first = true;
    while (!rest.empty()) {
        const std::size_t lineEnd = rest.find("\r\n");
        const std::string_view line = rest.substr(0, lineEnd);
        rest.remove_prefix(lineEnd + 2);
        // A bare CR or LF inside a line, or a folded line, is refused.
        const bool good =
            line.find_first_of("\r\n") == std::string_view::npos &&
            (first ? ParseRequestLine(line, parse.head)
                   : !line.empty() && line.front() != ' ' && line.front() != '\t' && ParseField(line, parse.head));
        if (!good) {
            parse.state = HeadState::Malformed;
            // Drops what earlier lines had filled in, so a malformed result carries no partial
            // head.
            parse.head = {};
            return parse;
        }
        first = false;
    }
    parse.state = HeadState::Complete;
    return parse;
}

// The first parameter of that name decides, even if its value fails to decode. Names are compared
// undecoded, and a name without '=' has an empty value.
std::optional<std::string> QueryValue(std::string_view query, std::string_view name) {
    while (!query.empty()) {
        const std::size_t amp = query.find('&');
        const std::string_view pair = query.substr(0, amp);
        // Moves on before the name is compared, so that `continue` cannot see the same pair again.
        query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
        const std::size_t equals = pair.find('=');
        if (pair.substr(0, equals) != name) continue;
        return PercentDecoded(equals == std::string_view::npos ? std::string_view() : pair.substr(equals + 1));
    }
    return std::nullopt;
}

bool SameSecret(std::string_view a, std::string_view b) {
    unsigned difference = a.size() == b.size() ? 0u : 1u;
    // Collects the differing bits of every position instead of stopping at the first: "abc"
    // against "abd" leaves 7. The number of steps follows `a`, for which Judge passes the
    // request's text.
    for (std::size_t i = 0; i < a.size(); ++i) difference |= unsigned(a[i] ^ (i < b.size() ? b[i] : 0));
    // An empty `a` never matches, so an empty token in the rules lets nobody in.
    return difference == 0 && !a.empty();
}

GateVerdict Judge(const RequestHead& head, const GateRules& rules) {
    const bool api = head.path == "/api" || head.path.starts_with("/api/");
    // The events path also starts with "/api/", so it has to be tested first.
    const Route route = head.path == kEventsPath ? Route::Events
                        : api                    ? Route::Api
                        : head.path == "/"       ? Route::Page
                                                 : Route::Other;

    // The body: its length must be known, and small, before a byte of it is read.
    if (head.Field("transfer-encoding")) return Refuse(411, route, "a body needs a Content-Length");
    // Field would return only the first of several lengths, so duplicates are refused before it is
    // read.
    if (head.Count("content-length") > 1) return Refuse(400, route, "more than one Content-Length");
    if (const auto length = head.Field("content-length")) {
        // Twelve digits at most keep std::stoull from overflowing and throwing. A length of
        // exactly 65536 still passes; 65537 gets 413.
        if (length->empty() || length->size() > 12 ||
            !std::all_of(length->begin(), length->end(), [](unsigned char c) { return std::isdigit(c); }))
            return Refuse(400, route, "a bad Content-Length");
        if (std::stoull(std::string(*length)) > kMaxBodyBytes) return Refuse(413, route, "the body is over 64 KiB");
    }

    const auto upgrade = head.Field("upgrade");
    const bool webSocket = upgrade && Lower(*upgrade) == "websocket";
    if (webSocket && route != Route::Events) return Refuse(404, route, "no events here");
    if (route == Route::Events) {
        if (!webSocket || head.method != "GET") return Refuse(400, route, "the events are a WebSocket");
        if (!OriginAccepted(head)) return Refuse(403, route, "another site's page");
        // Browser scripts cannot set an Authorization header on a WebSocket, so this route takes
        // the token from the query.
        const auto token = QueryValue(head.query, "token");
        if (!token || !SameSecret(*token, rules.token)) return Refuse(401, route, "no valid token");
        // Tested after the token, so only a client holding it learns that the places are taken.
        if (rules.eventsFull) return Refuse(503, route, "too many event clients");
        return {0, route, {}};
    }
    if (route == Route::Api) {
        if (!OriginAccepted(head)) return Refuse(403, route, "another site's page");
        const auto authorization = head.Field("authorization");
        constexpr std::string_view kBearer = "Bearer ";
        if (!authorization || head.Count("authorization") != 1 || !authorization->starts_with(kBearer) ||
            !SameSecret(authorization->substr(kBearer.size()), rules.token))
            return Refuse(401, route, "no valid token");
    }
    // Page and Other get here without a token check; Api only after its own checks passed.
    return {0, route, {}};
}

}  // namespace t6::remote
