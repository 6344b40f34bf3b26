// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/port_lock.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <grp.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace t6 {

namespace {

OpenResult Refusal(OpenStatus status, const std::string& english, const std::string& chinese) {
    OpenResult result(status);
    result.reasonEnglish = english;
    result.reasonChinese = chinese;
    return result;
}

OpenResult InUse(const std::string& path) {
    const int holder = PortLockHolder(path);
    const std::string pid = holder > 0 ? " (PID " + std::to_string(holder) + ")" : "";
    const std::string pidChinese = holder > 0 ? "（PID " + std::to_string(holder) + "）" : "";
    return Refusal(OpenStatus::Failed, path + " is in use by another program" + pid,
                   path + " 正被另一个程序使用" + pidChinese);
}

// The group that owns the device node, which the user may join; "dialout"
// when it cannot be told (the usual owner of serial ports).
std::string OwningGroup(const std::string& path) {
    struct stat node {};
    if (::stat(path.c_str(), &node) == 0) {
        if (const group* owner = ::getgrgid(node.st_gid); owner && owner->gr_name && node.st_gid != 0)
            return owner->gr_name;
    }
    return "dialout";
}

// Another process with the file open, found as fuser(1) does; 0 when none.
int ProcessWithFileOpen(const struct stat& node) {
    std::error_code error;
    for (const auto& process : std::filesystem::directory_iterator("/proc", error)) {
        const std::string name = process.path().filename().string();
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
        const int pid = std::stoi(name);
        if (pid == ::getpid()) continue;
        std::error_code listError;
        for (const auto& fd : std::filesystem::directory_iterator(process.path() / "fd", listError)) {
            struct stat open {};
            if (::stat(fd.path().c_str(), &open) == 0 && open.st_dev == node.st_dev && open.st_ino == node.st_ino &&
                open.st_rdev == node.st_rdev)
                return pid;
        }
    }
    return 0;
}

}  // namespace

std::optional<OpenResult> LockPort(int fd, const std::string& path) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return std::nullopt;
    if (errno == EWOULDBLOCK) return InUse(path);
    // A file system without locks: the exclusive-open flag must do.
    return std::nullopt;
}

int PortLockHolder(const std::string& path, const std::string* locks) {
    struct stat node {};
    if (::stat(path.c_str(), &node) != 0) return 0;
    std::string text;
    if (locks) {
        text = *locks;
    } else {
        std::ifstream in("/proc/locks");
        std::stringstream read;
        read << in.rdbuf();
        text = read.str();
    }
    // "1: FLOCK  ADVISORY  WRITE 4242 00:18:3 0 EOF": the holder, then
    // major:minor:inode of the file (hexadecimal device numbers).
    char device[64];
    std::snprintf(device, sizeof device, "%02x:%02x:%lu", ::major(node.st_dev), ::minor(node.st_dev),
                  static_cast<unsigned long>(node.st_ino));
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string number, kind, mode, access, holder, file;
        if (!(words >> number >> kind)) continue;
        if (kind == "->") words >> kind;  // a waiter's line
        if (!(words >> mode >> access >> holder >> file) || file != device) continue;
        try {
            const int pid = std::stoi(holder);
            if (pid > 0) return pid;
        } catch (const std::exception&) {}
    }
    // Where /proc/locks lists nothing (some sandboxes), the process that has
    // the file open is the one in the way.
    return locks ? 0 : ProcessWithFileOpen(node);
}

OpenResult PortOpenFailure(const std::string& path, int error) {
    switch (error) {
        case ENOENT:
        case ENODEV:
        case ENXIO: return Refusal(OpenStatus::Failed, path + ": no such device", path + "：没有这个设备");
        case EBUSY: return InUse(path);
        case EACCES:
        case EPERM: {
            const std::string group = OwningGroup(path);
            OpenResult result = Refusal(OpenStatus::AccessDenied, path + ": permission denied", path + "：没有权限");
            result.hintEnglish = "You may not open " + path + ". On Linux, serial ports belong to the group \"" +
                                 group + "\": add yourself to it with\n    sudo usermod -aG " + group +
                                 " $USER\nthen log out and log in again.";
            result.hintChinese = "没有权限打开 " + path + "。在 Linux 上串口属于 \"" + group +
                                 "\" 组：请执行\n    sudo usermod -aG " + group + " $USER\n然后注销并重新登录。";
            return result;
        }
        default:
            return Refusal(OpenStatus::Failed, path + ": " + std::strerror(error), path + "：" + std::strerror(error));
    }
}

OpenResult NotASerialLine(const std::string& path) {
    return Refusal(OpenStatus::Failed, path + ": not a serial device", path + "：不是串口设备");
}

}  // namespace t6
