// SPDX-License-Identifier: GPL-3.0-or-later
#include "remote/remote_api.h"

#include <cmath>
#include <map>
#include <mutex>
#include <optional>
#include <variant>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QJsonValue>

#include "model/fixed_text.h"
#include "model/model.h"
#include "protocol/field_edits.h"
#include "protocol/link_lock.h"

namespace t6::remote {
namespace {

// Turns one request into a status and compact JSON: Answer picks the handler by path, and each
// handler checks its input, then reads the model or hands work to the host. An edit travels from
// JSON through EditValue to a stored code and reaches the model only through ApiHost::Apply.
// Refusals travel as Problem values until a handler turns them into an error answer. The link lock
// is held only around model reads and never across a host call, because the server's host takes
// the same lock itself.
constexpr std::string_view kFields = "/api/v1/fields";
constexpr std::string_view kFieldPrefix = "/api/v1/fields/";

struct Problem {
    int status = 400;
    std::string error;
};

QString Text(std::string_view text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

ApiAnswer Json(int status, const QJsonDocument& document) { return {status, document.toJson(QJsonDocument::Compact)}; }
ApiAnswer Json(const QJsonObject& object, int status = 200) { return Json(status, QJsonDocument(object)); }
ApiAnswer Error(const Problem& problem) { return Json(QJsonObject{{"error", Text(problem.error)}}, problem.status); }

// A field a client may read or write by name.
std::variant<const FieldInfo*, Problem> SettingField(std::string_view name) {
    // Password and checksum fields answer exactly like an unknown name, for reading and writing
    // alike. Both the single-field requests and the batch look names up here.
    const FieldInfo* field = FindField(name);
    if (!field || field->IsPassword() || field->role == FieldRole::Checksum)
        return Problem{404, "no field \"" + std::string(name) + "\""};
    return field;
}

unsigned Current(const FieldInfo& field) {
    std::lock_guard lock(LinkLock());
    return ReadField(field, TheModel().image, TheModel().system);
}

// The stored value a JSON edit asks for: {"code": N} or {"shown": "TEXT"}.
std::variant<unsigned, Problem> EditValue(const FieldInfo& field, const QJsonObject& edit) {
    const bool code = edit.contains("code"), shown = edit.contains("shown");
    // Equal flags mean both keys or neither, so one test refuses {} as well as {"code": 3,
    // "shown": "3"}.
    if (code == shown) return Problem{400, "give either \"code\" or \"shown\""};
    if (code) {
        const QJsonValue value = edit.value("code");
        // A value that is not a number becomes -1. The range is checked before the cast because
        // converting a double that does not fit an unsigned is undefined. 3.0 passes as 3; 3.5
        // fails, as its floor is 3.
        const double number = value.toDouble(-1);
        if (!value.isDouble() || number < 0 || number > FieldMaximum(field) || std::floor(number) != number)
            return Problem{400, field.name + " takes a whole number " + CodeRangeText(field)};
        // The first test only bounds the number by the field's maximum; codes below it can still
        // be invalid, since the valid ones may have gaps.
        if (!InRange(field, unsigned(number))) return Problem{400, field.name + " takes " + CodeRangeText(field)};
        return unsigned(number);
    }
    const QJsonValue value = edit.value("shown");
    if (!value.isString())
        return Problem{400, "\"shown\" is a text such as \"" + ShownText(field, field.form.minimum) + "\""};
    // The bytes need a named owner here, because ParseShown gets only a view of them.
    const QByteArray typed = value.toString().toUtf8();
    const ParsedValue parsed = ParseShown(field, std::string_view(typed.constData(), std::size_t(typed.size())));
    if (const std::string* reason = std::get_if<std::string>(&parsed)) return Problem{400, *reason};
    return std::get<unsigned>(parsed);
}

// Accepts an object or an array alike, so each caller still checks for the shape it needs. An
// empty body counts as a parse error.
std::optional<QJsonDocument> ParseJson(const QByteArray& body) {
    QJsonParseError error{};
    QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError) return std::nullopt;
    return document;
}

ApiAnswer FieldList() {
    QJsonArray list;
    // Held for the whole loop, so that the list is one consistent snapshot of image and system
    // record.
    std::lock_guard lock(LinkLock());
    const Model& m = TheModel();
    for (const FieldInfo& field : AllFields()) {
        if (field.IsPassword()) continue;
        QJsonObject entry = FieldObject(field, ReadField(field, m.image, m.system));
        unsigned minimum = field.form.minimum, maximum = field.form.maximum;
        if (field.form.shown == Shown::KeyAndSensitivity) {
            // The limits start crossed and close in on the codes InRange accepts. If those were
            // 16..19 and 32..35, the scan would give min 16 and max 35, although 20 between them
            // is still refused on a write.
            minimum = FieldMaximum(field);
            maximum = 0;
            for (unsigned value = 0; value <= FieldMaximum(field); ++value) {
                if (!InRange(field, value)) continue;
                minimum = std::min(minimum, value);
                maximum = value;
            }
            entry.insert("flags", QJsonObject{{"high nibble", "music key"}, {"low nibble", "input sensitivity"}});
        } else if (field.form.shown == Shown::VolumeAndMute) {
            entry.insert("flags", QJsonObject{{"128", "muted"}});
        }
        entry.insert("min", int(minimum));
        entry.insert("max", int(maximum));
        list.append(entry);
    }
    return Json(200, QJsonDocument(list));
}

// Nothing is applied until each check has passed: body, value, whether the field is sent,
// connection, output set.
ApiAnswer PutField(ApiHost& host, const FieldInfo& field, const QByteArray& body) {
    const auto document = ParseJson(body);
    if (!document || !document->isObject()) return Error({400, "the body is not a JSON object"});
    const auto value = EditValue(field, document->object());
    if (const Problem* problem = std::get_if<Problem>(&value)) return Error(*problem);
    if (!IsSentToTheUnit(field)) return Error({400, NotSentReason(field)});
    if (!host.Connected()) return Error({503, "the unit is not connected"});
    // Asked before the lock below is taken, because the server's OutputModeAhead locks too. It
    // counts edits still waiting, so this edit is judged against the mode it will really meet.
    unsigned outputMode = host.OutputModeAhead();
    int remembered = 1;
    {
        std::lock_guard lock(LinkLock());
        remembered = TheModel().rememberedOutputSet;
    }
    if (auto problem = OutputSetProblem(field, outputMode, remembered)) return Error({400, *problem});
    host.Apply({{&field, std::get<unsigned>(value)}});
    // Echoes the accepted value instead of reading it back: the host may still be holding the edit
    // in its queue, and the model would then show the old one.
    return Json(FieldObject(field, std::get<unsigned>(value)));
}

// All or nothing: edits are only collected while the entries are checked, so a bad third entry
// leaves the first two unapplied.
ApiAnswer Batch(ApiHost& host, const QByteArray& body) {
    const auto document = ParseJson(body);
    if (!document || !document->isArray()) return Error({400, "the body is not a JSON array"});
    const QJsonArray entries = document->array();
    std::vector<Edit> edits;
    const auto bad = [](std::size_t index, const QString& name, const std::string& error) {
        return Json(QJsonObject{{"error", Text(error)}, {"index", qint64(index)}, {"name", name}}, 400);
    };
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const QJsonObject entry = entries.at(i).toObject();
        const QJsonValue name = entry.value("name");
        if (!entries.at(i).isObject() || !name.isString())
            return bad(std::size_t(i), {}, "an entry is {\"name\", \"code\" | \"shown\"}");
        const QByteArray nameText = name.toString().toUtf8();
        const auto setting = SettingField(std::string_view(nameText.constData(), std::size_t(nameText.size())));
        if (const Problem* problem = std::get_if<Problem>(&setting))
            return bad(std::size_t(i), name.toString(), problem->error);
        const FieldInfo& field = *std::get<const FieldInfo*>(setting);
        const auto value = EditValue(field, entry);
        if (const Problem* problem = std::get_if<Problem>(&value))
            return bad(std::size_t(i), name.toString(), problem->error);
        if (!IsSentToTheUnit(field)) return bad(std::size_t(i), name.toString(), NotSentReason(field));
        edits.push_back({&field, std::get<unsigned>(value)});
    }
    if (!host.Connected()) return Error({503, "the unit is not connected"});
    int remembered = 1;
    {
        std::lock_guard lock(LinkLock());
        remembered = TheModel().rememberedOutputSet;
    }
    // Judged over the whole list, since an edit may change the output mode for those after it.
    // Each entry added exactly one edit, so the index of a problem is also the index of the
    // client's entry.
    const auto problems = OutputSetProblems(edits, host.OutputModeAhead(), remembered);
    if (!problems.empty()) {
        const auto& [index, reason] = problems.front();
        return bad(index, Text(edits[index].field->name), reason);
    }
    // The answer gives each field once, with the value it ends with.
    std::map<const FieldInfo*, unsigned> last;
    for (const Edit& edit : edits) last[edit.field] = edit.value;
    QJsonArray answer;
    // Erasing a field once it is listed skips its repeats and keeps the order of first appearance.
    // Edits A=1, B=2, A=3 answer A=3, B=2.
    for (const Edit& edit : edits) {
        auto found = last.find(edit.field);
        if (found == last.end()) continue;
        answer.append(FieldObject(*edit.field, found->second));
        last.erase(found);
    }
    // Comes after the answer is built, because the move gives the edits away. The host gets
    // repeated fields too, in the client's order.
    host.Apply(std::move(edits));
    return Json(200, QJsonDocument(answer));
}

ApiAnswer Recall(ApiHost& host, const QByteArray& body) {
    const auto document = ParseJson(body);
    if (!document || !document->isObject()) return Error({400, "the body is not a JSON object"});
    const QJsonValue mode = document->object().value("mode");
    const double number = mode.toDouble(-1);
    if (!mode.isDouble() || number < 1 || number > kSlotCount || std::floor(number) != number)
        return Error({400, "the mode is a whole number 1.." + std::to_string(kSlotCount)});
    if (!host.Connected()) return Error({503, "the unit is not connected"});
    host.Recall(int(number));
    // Confirms that the recall was passed on, not that the unit has changed mode; the host's call
    // returns nothing.
    return Json(QJsonObject{{"mode", int(number)}});
}

}  // namespace

QJsonObject FieldObject(const FieldInfo& field, unsigned code) {
    // The cast is needed because QJsonValue has no unsigned constructor and the choice between the
    // others would be ambiguous.
    return QJsonObject{{"name", Text(field.name)}, {"code", int(code)}, {"shown", Text(ShownText(field, code))}};
}

// The caller supplies both arguments, so they are worked out before the lock is taken here; the
// server's Waiting locks as well.
QJsonObject StatusObject(bool connected, int waiting) {
    std::lock_guard lock(LinkLock());
    const Model& m = TheModel();
    return QJsonObject{{"connected", connected},
                       {"mode", int(m.system.presetNumber)},
                       {"modeName", Text(ReadFixedText(m.image.presetName))},
                       {"waiting", waiting}};
}

ApiAnswer Answer(ApiHost& host, Method method, std::string_view path, const QByteArray& body) {
    if (path == kFields) {
        if (method != Method::Get) return Error({405, "GET only"});
        return FieldList();
    }
    if (path.starts_with(kFieldPrefix)) {
        // The name is looked up before the method is judged, so an unknown field answers 404 even
        // to a method that would otherwise get 405.
        const auto setting = SettingField(path.substr(kFieldPrefix.size()));
        if (const Problem* problem = std::get_if<Problem>(&setting)) return Error(*problem);
        const FieldInfo& field = *std::get<const FieldInfo*>(setting);
        if (method == Method::Get) return Json(FieldObject(field, Current(field)));
        if (method == Method::Put) return PutField(host, field, body);
        return Error({405, "GET or PUT"});
    }
    if (path == "/api/v1/batch") {
        if (method != Method::Post) return Error({405, "POST only"});
        return Batch(host, body);
    }
    if (path == "/api/v1/status") {
        if (method != Method::Get) return Error({405, "GET only"});
        return Json(StatusObject(host.Connected(), host.Waiting()));
    }
    if (path == "/api/v1/recall") {
        if (method != Method::Post) return Error({405, "POST only"});
        return Recall(host, body);
    }
    return Error({404, "no such request"});
}

}  // namespace t6::remote
