// SPDX-License-Identifier: GPL-3.0-or-later
// The remote control's token: a random secret that every request carries.
#pragma once

#include <optional>
#include <string>

#include <QString>

namespace t6::remote {

// 256 random bits from the system's source, base64url without padding (43 characters).
std::string MakeToken();

// The token of `file`: its first line when the file exists; otherwise a new
// token, written to the file (and its folder made) readable by its owner
// only. Nothing, with the reason in `error`, when neither works.
std::optional<std::string> TokenFromFile(const QString& file, QString* error);

// Writes a new token over `file` (mode 0600) and returns it; "New token".
std::optional<std::string> RenewToken(const QString& file, QString* error);

// `token` under the program's config folder; empty when there is none.
QString DefaultTokenFile();

}  // namespace t6::remote
