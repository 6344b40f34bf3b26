// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/RemoteControl.h"

#include <qrencode.h>

#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHostAddress>
#include <QNetworkInterface>
#include <QPixmap>
#include <QSettings>
#include <QVBoxLayout>

#include "controls/Palette.h"
#include "pages/BiText.h"
#include "remote/remote_server.h"
#include "remote/token.h"

namespace t6::app {
namespace {

using pages::Pick;

const QString kOnKey = QStringLiteral("remote/on");
const QString kNetworkKey = QStringLiteral("remote/localNetwork");
const QString kPortKey = QStringLiteral("remote/port");

constexpr int kQuietModules = 4;
constexpr int kCodePixels = 240;
constexpr int kDialogWidth = 380;

// The address a phone on the local network reaches this computer at: the
// first IPv4 address of an interface that is up and not the loopback.
QString LocalNetworkAddress() {
    for (const QNetworkInterface& interface : QNetworkInterface::allInterfaces()) {
        const auto flags = interface.flags();
        if (!(flags & QNetworkInterface::IsUp) || (flags & QNetworkInterface::IsLoopBack)) continue;
        for (const QNetworkAddressEntry& entry : interface.addressEntries()) {
            if (entry.ip().protocol() == QAbstractSocket::IPv4Protocol) return entry.ip().toString();
        }
    }
    return QStringLiteral("127.0.0.1");
}

}  // namespace

QImage QrCode(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    QRcode* code = QRcode_encodeString8bit(bytes.constData(), 0, QR_ECLEVEL_M);
    if (!code) return {};
    const int size = code->width + 2 * kQuietModules;
    QImage image(size, size, QImage::Format_RGB32);
    image.fill(Qt::white);
    for (int y = 0; y < code->width; ++y) {
        for (int x = 0; x < code->width; ++x) {
            // Bit 0 of each module is its colour (1: dark).
            if (code->data[y * code->width + x] & 1) image.setPixel(x + kQuietModules, y + kQuietModules, 0xff000000);
        }
    }
    QRcode_free(code);
    return image;
}

CRemoteControl::CRemoteControl(Connection& connection, QString settingsFile, QString tokenFile, Hooks hooks)
    : m_connection(connection),
      m_settingsFile(std::move(settingsFile)),
      m_tokenFile(std::move(tokenFile)),
      m_hooks(std::move(hooks)) {
    if (m_settingsFile.isEmpty()) return;
    const QSettings settings(m_settingsFile, QSettings::IniFormat);
    RemoteSetting remembered;
    remembered.on = settings.value(kOnKey, false).toBool();
    remembered.wholeNetwork = settings.value(kNetworkKey, false).toBool();
    const int port = settings.value(kPortKey, kDefaultRemotePort).toInt();
    if (port > 0 && port <= 65535) remembered.port = quint16(port);
    m_setting = remembered;
    if (m_setting.on && !Serve().isEmpty()) m_setting.on = false;
}

CRemoteControl::~CRemoteControl() = default;

QString CRemoteControl::Apply(const RemoteSetting& setting) {
    const bool restart = !(setting == m_setting) || !Serving();
    m_setting = setting;
    QString error;
    if (restart) {
        m_server.reset();
        if (m_setting.on) error = Serve();
        if (!error.isEmpty()) m_setting.on = false;
    }
    if (!m_settingsFile.isEmpty()) {
        QDir().mkpath(QFileInfo(m_settingsFile).path());
        QSettings settings(m_settingsFile, QSettings::IniFormat);
        settings.setValue(kOnKey, m_setting.on);
        settings.setValue(kNetworkKey, m_setting.wholeNetwork);
        settings.setValue(kPortKey, int(m_setting.port));
    }
    return error;
}

QString CRemoteControl::Serve() {
    QString error;
    const auto token = m_tokenFile.isEmpty() ? std::optional<std::string>(remote::MakeToken())
                                             : remote::TokenFromFile(m_tokenFile, &error);
    if (!token) return error;
    m_token = *token;
    auto server = std::make_unique<remote::RemoteServer>(m_connection);
    server->beforeRemoteEdit = m_hooks.beforeEdit;
    server->onRemoteEdit = m_hooks.afterEdit;
    const QHostAddress address =
        m_setting.wholeNetwork ? QHostAddress(QHostAddress::AnyIPv4) : QHostAddress(QHostAddress::LocalHost);
    if (!server->Start(address, m_setting.port, m_token, &error))
        return Pick(text::kRemoteCannotServe).arg(m_setting.port).arg(error);
    m_server = std::move(server);
    return {};
}

bool CRemoteControl::Serving() const { return m_server && m_server->Listening(); }

QString CRemoteControl::Url() const {
    if (!Serving()) return {};
    const QString host = m_setting.wholeNetwork ? LocalNetworkAddress() : QStringLiteral("127.0.0.1");
    return QStringLiteral("http://%1:%2/#token=%3")
        .arg(host)
        .arg(m_server->Port())
        .arg(QString::fromStdString(m_token));
}

QString CRemoteControl::NewToken() {
    QString error;
    if (m_tokenFile.isEmpty()) {
        m_token = remote::MakeToken();
    } else if (const auto token = remote::RenewToken(m_tokenFile, &error)) {
        m_token = *token;
    } else {
        return error;
    }
    if (Serving()) {
        // The old token's clients go with the server that knew it.
        m_server.reset();
        error = Serve();
        if (!error.isEmpty()) m_setting.on = false;
    }
    return error;
}

// --- the dialog ------------------------------------------------------------------------------

CRemoteDlg::CRemoteDlg(CRemoteControl& control, QWidget* parent) : QDialog(parent), m_control(control) {
    setWindowTitle(Pick(text::kRemoteControlCaption));
    m_on->setText(Pick(text::kRemoteOn));
    m_thisComputer->setText(Pick(text::kRemoteThisComputer));
    m_localNetwork->setText(Pick(text::kRemoteLocalNetwork));
    m_newToken->setText(Pick(text::kRemoteNewToken));
    m_port->setRange(1024, 65535);
    setPalette(controls::DarkPalette(palette()));
    setMinimumWidth(kDialogWidth);
    m_url->setReadOnly(true);
    m_hint->setWordWrap(true);
    m_code->setAlignment(Qt::AlignCenter);
    m_code->setMinimumSize(kCodePixels, kCodePixels);

    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(m_on);
    auto* grid = new QGridLayout;
    grid->addWidget(m_thisComputer, 0, 0);
    grid->addWidget(m_localNetwork, 0, 1);
    auto* portLabel = new QLabel(Pick(text::kRemotePort), this);
    grid->addWidget(portLabel, 1, 0);
    grid->addWidget(m_port, 1, 1);
    layout->addLayout(grid);
    layout->addWidget(m_hint);
    layout->addWidget(m_code);
    layout->addWidget(m_url);
    layout->addWidget(m_newToken);

    const RemoteSetting& setting = m_control.Setting();
    m_on->setChecked(setting.on);
    (setting.wholeNetwork ? m_localNetwork : m_thisComputer)->setChecked(true);
    m_port->setValue(setting.port);
    connect(m_on, &QCheckBox::toggled, this, [this] { Take(); });
    connect(m_localNetwork, &QRadioButton::toggled, this, [this] { Take(); });
    connect(m_port, &QSpinBox::editingFinished, this, [this] { Take(); });
    connect(m_newToken, &QPushButton::clicked, this, [this] { Show(m_control.NewToken()); });
    Show();
}

void CRemoteDlg::Take() {
    RemoteSetting setting;
    setting.on = m_on->isChecked();
    setting.wholeNetwork = m_localNetwork->isChecked();
    setting.port = quint16(m_port->value());
    if (setting == m_control.Setting() && m_control.Serving() == setting.on) return;
    Show(m_control.Apply(setting));
}

void CRemoteDlg::Show(const QString& error) {
    const QSignalBlocker quiet(m_on);
    m_on->setChecked(m_control.Setting().on);
    const QString url = m_control.Url();
    m_hint->setText(!error.isEmpty() ? error : url.isEmpty() ? Pick(text::kRemoteOff) : Pick(text::kRemoteScan));
    m_url->setText(url);
    m_url->setCursorPosition(0);
    m_url->setVisible(!url.isEmpty());
    m_code->setVisible(!url.isEmpty());
    m_newToken->setEnabled(!url.isEmpty());
    const QImage code = url.isEmpty() ? QImage() : QrCode(url);
    m_code->setPixmap(code.isNull() ? QPixmap()
                                    : QPixmap::fromImage(code.scaled(kCodePixels, kCodePixels, Qt::KeepAspectRatio,
                                                                     Qt::FastTransformation)));
}

}  // namespace t6::app
