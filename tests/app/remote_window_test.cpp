// SPDX-License-Identifier: GPL-3.0-or-later
// The window's remote control: a remote edit shows on the window at once and
// is one undo step; a change made in the window reaches a WebSocket client;
// the setting is remembered; the URL's QR code.
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QTcpServer>
#include <QWebSocket>

#include "app/RemoteControl.h"
#include "unit_window_fixture.h"

namespace t6::app::test {
namespace {

// Drives a real window's remote control as an outside program would, over HTTP and a WebSocket on
// this machine, with a simulated unit behind the window. The window tests open on Unit(), wait
// until the window is online and switch the remote control on. They then write a field with Put or
// listen for events, and compare slider, undo history and unit. The served URL carries the address
// and, in its fragment, the token, so the tests take both from there. The QR code test needs no
// window and reads the drawn image pixel by pixel.
class RemoteWindowTest : public UnitWindowFixture {
protected:
    // All three maximum volumes are 84, so the volumes 30 and 40 written below stay under their
    // limit.
    static sim::UnitState Unit() {
        sim::UnitState state = sim::FactoryState(TheModel().image, TheModel().system);
        state.system.maxVolume = {84, 84, 84};
        return state;
    }

    // PUT {"code": code} to the field through the served URL; the status.
    int Put(const QString& url, const QString& field, int code) {
        const QUrl page(url);
        // Without path and fragment only scheme, host and port are left. The field name is
        // percent-encoded because of its brackets: "system.masterVolume[1]" becomes
        // "system.masterVolume%5B1%5D".
        QNetworkRequest request(QUrl(page.toString(QUrl::RemoveFragment | QUrl::RemovePath) + "/api/v1/fields/" +
                                     QUrl::toPercentEncoding(field)));
        // The fragment reads "token=" and then the token; mid(6) skips those six characters.
        request.setRawHeader("Authorization", "Bearer " + page.fragment().mid(6).toUtf8());
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        QNetworkReply* reply = network_.put(request, QJsonDocument(QJsonObject{{"code", code}}).toJson());
        // The wait keeps the event loop running, which the network manager needs to deliver the
        // reply.
        EXPECT_TRUE(QTest::qWaitFor([&] { return reply->isFinished(); }, kSyncMs));
        // Without an HTTP answer the attribute is empty and the status becomes 0, so a comparison
        // with 200 or 401 fails.
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        reply->deleteLater();
        return status;
    }

    // A port that was free a moment ago: a setting remembers the port it
    // serves on, and port 0 (any) is no setting, so it would come back as
    // the default port, which another program may hold.
    static quint16 FreePort() {
        // Listening on port 0 lets the system pick a free port. The probe is closed before the
        // return so that the remote control can listen there itself.
        QTcpServer probe;
        EXPECT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        const quint16 free = probe.serverPort();
        probe.close();
        return free;
    }

    QNetworkAccessManager network_;
};

TEST_F(RemoteWindowTest, ARemoteEditShowsAtOnceAndIsOneUndoStep) {
    CNodraDlg& window = OpenOnUnit(Unit());
    ASSERT_TRUE(WaitOnline(window));
    CRemoteControl& remote = window.RemoteControl();
    // Apply returns an empty text on success. Port 0 takes any free port, so the real one has to
    // be read from Url().
    ASSERT_TRUE(remote.Apply({true, false, 0}).isEmpty());
    const QString url = remote.Url();
    ASSERT_TRUE(url.startsWith("http://127.0.0.1:")) << url.toStdString();
    const int before = window.Slider(kMicStrip).GetPos();
    const std::size_t steps = window.Edits().History().UndoCount();

    ASSERT_EQ(Put(url, "system.masterVolume[1]", 30), 200);
    // There is no further wait here: the edit must already be on the slider when Put returns.
    EXPECT_EQ(window.Slider(kMicStrip).GetPos(), 30) << "shown when the answer came";
    ASSERT_EQ(Put(url, "system.masterVolume[1]", 40), 200);
    EXPECT_EQ(window.Slider(kMicStrip).GetPos(), 40);
    // Two writes to the same field in quick succession must not merge into one step.
    EXPECT_EQ(window.Edits().History().UndoCount(), steps + 2) << "one step each";
    EXPECT_EQ(window.Edits().UndoName(), "Mic volume");
    EXPECT_TRUE(WaitForUnit([](const sim::UnitState& unit) { return unit.system.masterVolume[1] == 40; }));

    // The steps come back one at a time: 40 to 30, then 30 to the position before the first write.
    EXPECT_TRUE(window.Edits().Undo());
    EXPECT_EQ(window.Slider(kMicStrip).GetPos(), 30);
    EXPECT_TRUE(window.Edits().Undo());
    EXPECT_EQ(window.Slider(kMicStrip).GetPos(), before);
    // Undo has to reach the unit too, not only the slider.
    EXPECT_TRUE(WaitForUnit([&](const sim::UnitState& unit) { return unit.system.masterVolume[1] == before; }));
}

TEST_F(RemoteWindowTest, AChangeInTheWindowReachesAWebSocketClient) {
    CNodraDlg& window = OpenOnUnit(Unit());
    ASSERT_TRUE(WaitOnline(window));
    CRemoteControl& remote = window.RemoteControl();
    ASSERT_TRUE(remote.Apply({true, false, 0}).isEmpty());
    const QUrl page(remote.Url());
    QWebSocket client;
    QStringList fields;
    // Only messages of type "field" count. Text that is no JSON object gives an empty object and
    // is passed over.
    QObject::connect(&client, &QWebSocket::textMessageReceived, [&](const QString& text) {
        const QJsonObject message = QJsonDocument::fromJson(text.toUtf8()).object();
        if (message.value("type") == "field") fields << message.value("name").toString();
    });
    // The WebSocket client passes the token in the query, where Put uses a header.
    client.open(
        QUrl(QStringLiteral("ws://127.0.0.1:%1/api/v1/events?token=%2").arg(page.port()).arg(page.fragment().mid(6))));
    // The client must be connected before the drag, or the change could go out with nobody
    // listening.
    ASSERT_TRUE(QTest::qWaitFor([&] { return client.state() == QAbstractSocket::ConnectedState; }, kSyncMs));
    Drag(window.Slider(kMusicStrip), window.Slider(kMusicStrip).width() / 2);
    EXPECT_TRUE(QTest::qWaitFor([&] { return fields.contains("system.masterVolume[2]"); }, kSyncMs))
        << fields.join(' ').toStdString();
}

TEST_F(RemoteWindowTest, TheSettingIsRememberedAndANewTokenLocksTheOldOneOut) {
    CNodraDlg& window = OpenOnUnit(Unit());
    ASSERT_TRUE(WaitOnline(window));
    QTemporaryDir folder;
    const QString settings = folder.filePath("remote.conf"), token = folder.filePath("token");
    QString url;
    {
        // The inner scope ends the first control before the second starts, which frees the port
        // the second must serve on again.
        CRemoteControl first(window.connection(), settings, token, {});
        EXPECT_FALSE(first.Serving()) << "off until turned on";
        ASSERT_TRUE(first.Apply({true, false, FreePort()}).isEmpty());
        url = first.Url();
    }
    CRemoteControl again(window.connection(), settings, token, {});
    // Apply is not called on this one: the constructor alone restores the setting from the two
    // files.
    EXPECT_TRUE(again.Serving()) << "on again at the next start";
    EXPECT_EQ(QUrl(again.Url()).fragment(), QUrl(url).fragment()) << "with the same token";
    EXPECT_EQ(Put(again.Url(), "echoA.volume", 10), 200);
    const QString old = again.Url();
    ASSERT_TRUE(again.NewToken().isEmpty());
    EXPECT_NE(QUrl(again.Url()).fragment(), QUrl(old).fragment());
    // The new address with the old token: only the token is wrong, so 401 can't come from a wrong
    // port.
    EXPECT_EQ(Put(QUrl(again.Url()).toString(QUrl::RemoveFragment) + "#" + QUrl(old).fragment(), "echoA.volume", 11),
              401);
    EXPECT_EQ(Put(again.Url(), "echoA.volume", 11), 200);
}

TEST_F(RemoteWindowTest, TheDialogTurnsItOnAndShowsTheUrlWithItsCode) {
    CNodraDlg& window = OpenOnUnit(Unit());
    ASSERT_TRUE(WaitOnline(window));
    CRemoteDlg dialog(window.RemoteControl(), &window);
    dialog.show();
    auto* on = dialog.findChild<QCheckBox*>();
    ASSERT_TRUE(on);
    EXPECT_FALSE(on->isChecked());
    auto* port = dialog.findChild<QSpinBox*>();
    // The port is set before the click, because the click starts the serving and the URL must show
    // this port.
    port->setValue(FreePort());
    on->click();
    EXPECT_TRUE(window.RemoteControl().Serving());
    const QString url = window.RemoteControl().Url();
    EXPECT_TRUE(url.contains(QStringLiteral(":%1/#token=").arg(port->value()))) << url.toStdString();
    QStringList labels;
    bool code = false;
    for (const QLabel* label : dialog.findChildren<QLabel*>()) {
        labels << label->text();
        code = code || !label->pixmap().isNull();
    }
    ASSERT_TRUE(dialog.findChild<QLineEdit*>());
    EXPECT_EQ(dialog.findChild<QLineEdit*>()->text(), url);
    EXPECT_TRUE(code) << "the QR code shows";
    // T6_SHOTS=<folder>: a picture of the dialog to look at.
    if (const QByteArray shots = qgetenv("T6_SHOTS"); !shots.isEmpty())
        dialog.grab().save(QString::fromLocal8Bit(shots) + "/remote-dialog.png");
    on->click();
    EXPECT_FALSE(window.RemoteControl().Serving());
    EXPECT_TRUE(dialog.findChild<QLineEdit*>()->text().isEmpty());
}

TEST(RemoteQrCode, HasItsFinderPatternsInsideTheQuietZone) {
    const QImage code = QrCode("http://192.168.1.20:8086/#token=aK3HI_EEbdUJzXzslAxcpPb9tSIUJP95poMAyoFBowk");
    ASSERT_FALSE(code.isNull());
    // One pixel is one module here, with a margin of four. In an image 45 wide the right pattern
    // starts at 45 - 4 - 7 = 34 and ends at 40, leaving 41 to 44 light.
    const int size = code.width(), quiet = 4;
    const auto dark = [&](int x, int y) { return code.pixel(x, y) == 0xff000000; };
    // A QR code has finder patterns in three corners; the bottom right has none.
    for (const QPoint corner :
         {QPoint(quiet, quiet), QPoint(size - quiet - 7, quiet), QPoint(quiet, size - quiet - 7)}) {
        for (int y = 0; y < 7; ++y) {
            for (int x = 0; x < 7; ++x) {
                // A dark ring, a light ring, a dark 3x3 centre.
                const int ring = std::min({x, y, 6 - x, 6 - y});
                // The ring is the distance to the nearest edge of the 7x7 pattern: (0,3) gives 0,
                // dark; (1,3) gives 1, light; (2,2) gives 2 and (3,3) gives 3, both dark.
                EXPECT_EQ(dark(corner.x() + x, corner.y() + y), ring != 1)
                    << corner.x() << "," << corner.y() << " " << x << "," << y;
            }
        }
    }
    EXPECT_FALSE(dark(quiet - 1, quiet)) << "the quiet zone is light";
}

}  // namespace
}  // namespace t6::app::test
