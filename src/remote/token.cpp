// SPDX-License-Identifier: GPL-3.0-or-later
#include "remote/token.h"

#include <array>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStandardPaths>

namespace t6::remote {
namespace {

// Writes the token to a new file beside `file` (created 0600, so the token
// is never readable by others, not even for a moment) and renames it over.
bool WriteTokenFile(const QString& file, const std::string& token, QString* error) {
    const QString folder = QFileInfo(file).absolutePath();
    if (!QDir().mkpath(folder)) {
        if (error) *error = folder + ": cannot be made";
        return false;
    }
    // Staying in the same folder keeps both names on one filesystem, which rename needs to replace
    // the file in one step.
    const QByteArray temporary = QFile::encodeName(file + ".new");
    ::unlink(temporary.constData());
    // O_EXCL fails on an existing name, hence the unlink of a leftover first; the mode applies
    // only to a file that open creates.
    const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    const std::string line = token + "\n";
    // A short write counts as failure, and fsync puts the content on disk before the rename makes
    // it visible. Until then the old file stays untouched.
    const bool written = fd >= 0 && ::write(fd, line.data(), line.size()) == ssize_t(line.size()) && ::fsync(fd) == 0;
    if (fd >= 0) ::close(fd);
    if (!written || ::rename(temporary.constData(), QFile::encodeName(file).constData()) != 0) {
        ::unlink(temporary.constData());
        if (error) *error = file + ": cannot be written";
        return false;
    }
    return true;
}

}  // namespace

std::string MakeToken() {
    std::array<quint32, 8> words{};
    QRandomGenerator::system()->fillRange(words.data(), qsizetype(words.size()));
    const QByteArray bytes(reinterpret_cast<const char*>(words.data()), qsizetype(sizeof words));
    // The URL alphabet has no '+', which QueryValue would turn into a space, so the token can go
    // into a query unescaped.
    return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals).toStdString();
}

std::optional<std::string> TokenFromFile(const QString& file, QString* error) {
    QFile existing(file);
    // Only a missing file leads to a new token. One that is unreadable or has a blank first line
    // is reported and left as it is.
    if (existing.exists()) {
        if (!existing.open(QIODevice::ReadOnly)) {
            if (error) *error = file + ": cannot be read";
            return std::nullopt;
        }
        QByteArray line = existing.readLine(4096).trimmed();
        if (line.isEmpty()) {
            if (error) *error = file + ": the first line holds no token";
            return std::nullopt;
        }
        return line.toStdString();
    }
    return RenewToken(file, error);
}

std::optional<std::string> RenewToken(const QString& file, QString* error) {
    std::string token = MakeToken();
    // A token that could not be stored is not returned, so the caller never uses one the file
    // lacks.
    if (!WriteTokenFile(file, token, error)) return std::nullopt;
    return token;
}

QString DefaultTokenFile() {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    // Without this test an empty folder would yield "/token" in the root directory.
    return folder.isEmpty() ? QString() : folder + QStringLiteral("/token");
}

}  // namespace t6::remote
