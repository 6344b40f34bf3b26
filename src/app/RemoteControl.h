// SPDX-License-Identifier: GPL-3.0-or-later
// The window's remote control: the server of src/remote over the window's
// connection, its remembered setting, and the dialog of the Edit menu's
// "Remote control…" that turns it on and off and shows its URL as a QR code.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QCheckBox>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QString>

#include "model/bi_text.h"

namespace t6 {
class Connection;
namespace remote {
class RemoteServer;
}
}  // namespace t6

namespace t6::app {

namespace text {
inline constexpr BiText kRemoteControlAction{"远程控制…", "Remote control…"};
inline constexpr BiText kRemoteControlCaption{"远程控制", "Remote control"};
inline constexpr BiText kRemoteOn{"开启远程控制", "Serve the remote control"};
inline constexpr BiText kRemoteThisComputer{"仅本机", "this computer only"};
inline constexpr BiText kRemoteLocalNetwork{"局域网", "the local network"};
inline constexpr BiText kRemotePort{"端口", "Port"};
inline constexpr BiText kRemoteNewToken{"新令牌", "New token"};
inline constexpr BiText kRemoteScan{"用手机相机扫描二维码，或打开此地址：",
                                    "Scan the code with the phone's camera, or open this address:"};
inline constexpr BiText kRemoteOff{"远程控制已关闭。", "The remote control is off."};
inline constexpr BiText kRemoteCannotServe{"端口 %1 无法使用：%2", "Port %1 cannot be used: %2"};
}  // namespace text

inline constexpr quint16 kDefaultRemotePort = 8086;

// The QR code of `text` (error correction M), one pixel a module with the
// quiet zone around it; black modules are 0xff000000. Null when the text is too long.
QImage QrCode(const QString& text);

struct RemoteSetting {
    bool on = false;
    bool wholeNetwork = false;  // all addresses, else 127.0.0.1
    quint16 port = kDefaultRemotePort;
    bool operator==(const RemoteSetting&) const = default;
};

class CRemoteControl {
public:
    struct Hooks {
        std::function<void()> beforeEdit;  // the user's step so far is closed
        std::function<void()> afterEdit;   // the edit is a step; the pages show it
    };
    // `settingsFile` empty: nothing remembered; `tokenFile` as t6ctl serve's.
    CRemoteControl(Connection& connection, QString settingsFile, QString tokenFile, Hooks hooks);
    ~CRemoteControl();

    const RemoteSetting& Setting() const { return m_setting; }
    // Serves as `setting` says and remembers it; the error text when the
    // port cannot be had (the setting is then off).
    QString Apply(const RemoteSetting& setting);
    bool Serving() const;
    // The page's URL with the token; empty while off.
    QString Url() const;
    // A new token: every client of the old one is refused from now on.
    QString NewToken();

private:
    QString Serve();

    Connection& m_connection;
    QString m_settingsFile, m_tokenFile;
    Hooks m_hooks;
    RemoteSetting m_setting;
    std::string m_token;
    std::unique_ptr<remote::RemoteServer> m_server;
};

class CRemoteDlg : public QDialog {
public:
    CRemoteDlg(CRemoteControl& control, QWidget* parent);

private:
    void Take();
    void Show(const QString& error = {});

    CRemoteControl& m_control;
    QCheckBox* m_on = new QCheckBox(this);
    QRadioButton* m_thisComputer = new QRadioButton(this);
    QRadioButton* m_localNetwork = new QRadioButton(this);
    QSpinBox* m_port = new QSpinBox(this);
    QLabel* m_hint = new QLabel(this);
    QLabel* m_code = new QLabel(this);
    QLineEdit* m_url = new QLineEdit(this);  // read-only: selectable and copied whole
    QPushButton* m_newToken = new QPushButton(this);
};

}  // namespace t6::app
