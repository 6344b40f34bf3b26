// SPDX-License-Identifier: GPL-3.0-or-later
// The remote control's API over the field table: what each /api/v1 request
// answers, apart from the transport. The server hands it the method, the
// decoded path and the body of a request the gate let through; the answer
// is a status and a JSON text. What it does to the unit goes through an
// ApiHost, so the fuzzer and the tests drive it without a link.
//
//   GET  /api/v1/fields          [{"name","code","shown","min","max"[,"flags"]}, ...]
//   GET  /api/v1/fields/NAME     {"name","code","shown"}
//   PUT  /api/v1/fields/NAME     {"code": N} | {"shown": "TEXT"}  -> {"name","code","shown"}
//   POST /api/v1/batch           [{"name", "code"|"shown"}, ...]  -> [{"name","code","shown"}, ...]
//   GET  /api/v1/status          {"connected","mode","modeName","waiting"}
//   POST /api/v1/recall          {"mode": N}  (1..21)
// Errors: {"error": "..."} (a batch adds "index" and "name" of the first bad entry).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include <QByteArray>
#include <QJsonObject>

#include "fields/field_table.h"

namespace t6::remote {

struct Edit {
    const FieldInfo* field = nullptr;
    unsigned value = 0;
};

// What the API may ask of the program that serves it. Called on the owner
// thread; the API takes the link lock itself around what it reads.
class ApiHost {
public:
    virtual ~ApiHost() = default;
    virtual bool Connected() const = 0;
    // The output mode the next edit meets: the image's, or the last one of
    // edits still waiting to be written.
    virtual unsigned OutputModeAhead() const = 0;
    // Writes the edits in order (in runs, as the unit must see them).
    virtual void Apply(std::vector<Edit> edits) = 0;
    virtual void Recall(int mode) = 0;
    // Frames not yet on the unit.
    virtual int Waiting() const = 0;
};

enum class Method { Get, Put, Post, Other };

struct ApiAnswer {
    int status = 200;
    QByteArray json;
};

// `path` percent-decoded, without the query.
ApiAnswer Answer(ApiHost& host, Method method, std::string_view path, const QByteArray& body);

// The parts the events share with the answers.
QJsonObject FieldObject(const FieldInfo& field, unsigned code);
QJsonObject StatusObject(bool connected, int waiting);

}  // namespace t6::remote
