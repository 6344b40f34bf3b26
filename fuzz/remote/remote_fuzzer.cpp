// SPDX-License-Identifier: GPL-3.0-or-later
// A request as a client could send it: the gate reads its head and judges it,
// and what it lets through is answered by the API with the rest as the body.
// The head parser must never read past what it was given, a verdict must be
// a status the gate answers, and an API answer must be a JSON value whose
// error answers apply nothing.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include <QByteArray>
#include <QJsonDocument>

#include "model/model.h"
#include "remote/remote_api.h"
#include "remote/request_head.h"

namespace {

void Require(bool condition) {
    if (!condition) __builtin_trap();
}

// Connected, and counting what it is asked to do.
class Host final : public t6::remote::ApiHost {
public:
    bool Connected() const override { return true; }
    unsigned OutputModeAhead() const override { return t6::TheModel().image.outputMode; }
    void Apply(std::vector<t6::remote::Edit> edits) override {
        for (const auto& edit : edits)
            Require(edit.field && !edit.field->IsPassword() && t6::InRange(*edit.field, edit.value));
        ++applied;
    }
    void Recall(int mode) override {
        Require(mode >= 1 && mode <= t6::kSlotCount);
        ++applied;
    }
    int Waiting() const override { return 0; }
    int applied = 0;
};

t6::remote::Method MethodOf(const std::string& method) {
    if (method == "GET") return t6::remote::Method::Get;
    if (method == "PUT") return t6::remote::Method::Put;
    if (method == "POST") return t6::remote::Method::Post;
    return t6::remote::Method::Other;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool loaded = [] {
        t6::LoadDefaults();
        return true;
    }();
    (void)loaded;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const t6::remote::HeadParse parse = t6::remote::ParseRequestHead(bytes);
    if (parse.state != t6::remote::HeadState::Complete) return 0;
    Require(parse.head.size <= size && parse.head.size <= t6::remote::kMaxHeadBytes);

    // The token is the head's own bearer half the time, so that the API is reached.
    std::string token = "fuzz-token";
    if (const auto authorization = parse.head.Field("authorization");
        authorization && size % 2 == 0 && authorization->size() > 7)
        token = std::string(authorization->substr(7));
    const t6::remote::GateVerdict verdict = t6::remote::Judge(parse.head, {token, false});
    constexpr int kGateStatuses[] = {0, 400, 401, 403, 404, 411, 413, 503};
    Require(std::find(std::begin(kGateStatuses), std::end(kGateStatuses), verdict.status) != std::end(kGateStatuses));
    if (verdict.status != 0 || verdict.route != t6::remote::Route::Api) return 0;

    const QByteArray body(bytes.data() + parse.head.size, qsizetype(size - parse.head.size));
    const QByteArray path = QByteArray::fromPercentEncoding(QByteArray::fromStdString(parse.head.path));
    Host host;
    const t6::remote::ApiAnswer answer = t6::remote::Answer(
        host, MethodOf(parse.head.method), std::string_view(path.constData(), std::size_t(path.size())), body);
    Require(!QJsonDocument::fromJson(answer.json).isNull());
    if (answer.status != 200) Require(host.applied == 0);
    return 0;
}
