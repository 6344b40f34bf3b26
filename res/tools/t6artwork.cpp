// SPDX-License-Identifier: GPL-3.0-or-later
// Draws the program's artwork and writes it as PNG at 1x and 2x:
//   t6artwork <dir>   writes <dir>/<id>.png and <dir>/<id>@2x.png
// The images are committed; run this again only after changing a drawing.
//
// The look: dark graphite panels, recessed grooves, satin metal fader caps
// and one blue accent for what is lit or on.
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cstdio>
#include <functional>
#include <vector>

namespace {

// Paints a fixed table of small drawings and writes each as two PNG files, at single and double
// size. A table entry joins a file number, a logical size and a function that composes the shared
// painting helpers for grooves, caps, button faces and speakers. The main loop makes a transparent
// image, scales the painter and calls that function, so helpers work in logical pixels and need
// not know the scale. Parts drawn in one entry share the painter, so each helper sets the pen and
// brush it needs, and later parts cover earlier ones.
const QColor kAccent(0x3d, 0xb4, 0xff);
const QColor kAccentDeep(0x1f, 0x6f, 0xc4);
const QColor kMuteRed(0xe5, 0x48, 0x3f);
const QColor kGrooveDark(0x0b, 0x0d, 0x10);
const QColor kGrooveEdge(0x3b, 0x41, 0x4a);
const QColor kTick(0x5a, 0x62, 0x6d);
const QColor kCapLight(0xe4, 0xe8, 0xee);
const QColor kCapDark(0x8c, 0x94, 0x9f);
const QColor kCapBorder(0x14, 0x17, 0x1b);
const QColor kPanelTop(0x24, 0x28, 0x2e);
const QColor kPanelBottom(0x15, 0x17, 0x1b);

// One picture: the id becomes the file name and must be unique, or a later entry overwrites an
// earlier one. The size is in logical pixels, and the same size is handed to the draw function at
// both scales.
struct Artwork {
    int id;
    QSize size;
    std::function<void(QPainter&, QSizeF)> draw;
};

// A recessed groove with a lit part from `litFrom` to `litTo` (logical
// coordinates along the groove), none when litTo <= litFrom.
void Groove(QPainter& p, QRectF groove, bool vertical, bool lit) {
    p.setPen(Qt::NoPen);
    // Half the thickness, so the ends are full half circles: a groove 5 high gets a radius of 2.5.
    const qreal radius = (vertical ? groove.width() : groove.height()) / 2;
    p.setBrush(kGrooveEdge);
    // The edge colour goes first and slightly larger; the dark groove then covers all but a rim,
    // 0.5 wide at the top and sides and 1 at the bottom, which makes the groove look sunken.
    p.drawRoundedRect(groove.adjusted(-0.5, -0.5, 0.5, 1.0), radius, radius);
    p.setBrush(kGrooveDark);
    p.drawRoundedRect(groove, radius, radius);
    if (!lit) return;
    // The gradient runs across the groove's thickness, not along the travel, so the lit part looks
    // the same over its whole length.
    QLinearGradient glow(groove.topLeft(), vertical ? groove.topRight() : groove.bottomLeft());
    glow.setColorAt(0, kAccent.lighter(115));
    glow.setColorAt(1, kAccentDeep);
    p.setBrush(glow);
    // Inset and radius shrink by the same 0.75, which keeps the curves parallel: 5 high with
    // radius 2.5 becomes 3.5 high with radius 1.75.
    p.drawRoundedRect(groove.adjusted(0.75, 0.75, -0.75, -0.75), radius - 0.75, radius - 0.75);
}

// A horizontal channel: groove across the travel, ticks beneath it.
void HorizontalChannel(QPainter& p, QSizeF s, qreal thumbWidth, bool lit) {
    // The span the thumb's centre can travel, half a thumb in from each end. For a width of 180
    // and a thumb of 14 it runs from 7 to 173.
    const qreal begin = thumbWidth / 2, end = s.width() - thumbWidth / 2;
    const qreal mid = s.height() / 2;
    p.setPen(QPen(kTick, 1));
    for (int i = 0; i <= 10; ++i) {
        // Rounding and adding a half puts the one-pixel line on a pixel centre, so it stays sharp
        // at 1x. With the span 7 to 173, tick 1 falls at 23.6 and is drawn at 24.5.
        const qreal x = qRound(begin + (end - begin) * i / 10) + 0.5;
        // The first, middle and last ticks are longer. Each is drawn along both the bottom and top
        // edges, clear of the groove.
        const qreal len = (i % 5 == 0) ? 4 : 2;
        p.drawLine(QPointF(x, s.height() - 1 - len), QPointF(x, s.height() - 1));
        p.drawLine(QPointF(x, 1), QPointF(x, 1 + len));
    }
    // The groove reaches 2 beyond the travel at each end, here from 5 to 175, so a thumb at its
    // limit still sits over it.
    Groove(p, QRectF(begin - 2, mid - 2.5, end - begin + 4, 5), false, lit);
}

// A vertical channel with the groove at x = grooveX and ticks left of it.
void VerticalChannel(QPainter& p, QSizeF s, qreal grooveX, qreal top, qreal bottom, bool lit) {
    p.setPen(QPen(kTick, 1));
    for (int i = 0; i <= 8; ++i) {
        // Same pixel-centre rounding as for the horizontal ticks. With top 7 and bottom 96 the
        // ticks are 11.125 apart, so tick 1 goes to 18.5.
        const qreal y = qRound(top + (bottom - top) * i / 8) + 0.5;
        const qreal len = (i % 4 == 0) ? 10 : 6;
        // The ticks end at a fixed x of 14, whatever the width, so grooveX must leave room to the
        // right of that.
        p.drawLine(QPointF(14 - len, y), QPointF(14, y));
    }
    Groove(p, QRectF(grooveX - 2, top - 2, 4, bottom - top + 4), true, lit);
    (void)s;
}

// A satin fader cap with a grip line across (or along) it.
void FaderCap(QPainter& p, QSizeF s, bool vertical) {
    // Inset by half a pixel so that the one-pixel outline falls fully inside the image instead of
    // being cut at its edge.
    const QRectF body(0.5, 0.5, s.width() - 1, s.height() - 1);
    QLinearGradient satin(body.topLeft(), vertical ? body.bottomLeft() : body.topRight());
    satin.setColorAt(0, kCapLight);
    // The shade changes quickly between 0.45 and 0.55, which puts a ridge at the middle, where the
    // grip line is drawn.
    satin.setColorAt(0.45, kCapDark.lighter(120));
    satin.setColorAt(0.55, kCapDark);
    satin.setColorAt(1, kCapLight.darker(115));
    p.setPen(QPen(kCapBorder, 1));
    p.setBrush(satin);
    p.drawRoundedRect(body, 2, 2);
    p.setPen(QPen(QColor(0x1c, 0x20, 0x25), 1.5));
    if (vertical)
        p.drawLine(QPointF(3, s.height() / 2), QPointF(s.width() - 3, s.height() / 2));
    else
        p.drawLine(QPointF(s.width() / 2, 3), QPointF(s.width() / 2, s.height() - 3));
    p.setPen(QPen(QColor(255, 255, 255, 90), 1));
    p.drawLine(QPointF(2, 1.5), QPointF(s.width() - 2, 1.5));
}

// A button face: raised graphite, or pressed in with the accent when on.
void ButtonFace(QPainter& p, QSizeF s, bool on, const QColor& onColour) {
    const QRectF body(0.5, 0.5, s.width() - 1, s.height() - 1);
    QLinearGradient face(body.topLeft(), body.bottomLeft());
    // Light seems to come from above: a raised face is brighter at the top, a pressed one darker
    // there. onColour is used only in the pressed state.
    if (on) {
        face.setColorAt(0, QColor(0x16, 0x19, 0x1d));
        face.setColorAt(1, QColor(0x22, 0x26, 0x2c));
    } else {
        face.setColorAt(0, QColor(0x44, 0x4a, 0x53));
        face.setColorAt(1, QColor(0x2b, 0x2f, 0x36));
    }
    p.setPen(QPen(on ? onColour : QColor(0x0f, 0x11, 0x14), 1));
    p.setBrush(face);
    p.drawRoundedRect(body, 3, 3);
    if (!on) {
        p.setPen(QPen(QColor(255, 255, 255, 40), 1));
        p.drawLine(QPointF(3, 1.5), QPointF(s.width() - 3, 1.5));
    } else {
        QColor glow = onColour;
        glow.setAlpha(70);
        p.setPen(QPen(glow, 2));
        p.setBrush(Qt::NoBrush);
        // The translucent ring is 2 wide and centred 2 in from the edge, so it covers 1 to 3 and
        // lies directly inside the border, which covers 0 to 1.
        p.drawRoundedRect(body.adjusted(1.5, 1.5, -1.5, -1.5), 2, 2);
    }
}

// A loudspeaker, crossed out when muted.
void Speaker(QPainter& p, QSizeF s, bool muted) {
    // The cone sits left of centre to leave room for the waves or the cross. On a 30 by 22 button
    // cx is 12 and u is 1: the cone spans 6 to 13 and the cross 16 to 23.
    const qreal h = s.height(), cx = s.width() / 2 - 3, cy = h / 2;
    const qreal u = h / 22.0;  // drawn for a 22-pixel button, scaled to others
    QPainterPath cone;
    cone.moveTo(cx - 6 * u, cy - 3 * u);
    cone.lineTo(cx - 3 * u, cy - 3 * u);
    cone.lineTo(cx + 1 * u, cy - 7 * u);
    cone.lineTo(cx + 1 * u, cy + 7 * u);
    cone.lineTo(cx - 3 * u, cy + 3 * u);
    cone.lineTo(cx - 6 * u, cy + 3 * u);
    cone.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(muted ? kMuteRed : QColor(0xd8, 0xdd, 0xe4));
    p.drawPath(cone);
    p.setBrush(Qt::NoBrush);
    if (muted) {
        p.setPen(QPen(kMuteRed, 1.8 * u, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(cx + 4 * u, cy - 3.5 * u), QPointF(cx + 11 * u, cy + 3.5 * u));
        p.drawLine(QPointF(cx + 4 * u, cy + 3.5 * u), QPointF(cx + 11 * u, cy - 3.5 * u));
    } else {
        p.setPen(QPen(kAccent, 1.5 * u, Qt::SolidLine, Qt::RoundCap));
        // Qt counts arc angles in sixteenths of a degree, from three o'clock and
        // counter-clockwise. Starting at -50 with a span of 100 gives an arc even about the
        // horizontal, open to the left.
        p.drawArc(QRectF(cx - 1 * u, cy - 4 * u, 8 * u, 8 * u), -50 * 16, 100 * 16);
        p.drawArc(QRectF(cx - 3 * u, cy - 7.5 * u, 15 * u, 15 * u), -50 * 16, 100 * 16);
    }
}

void MainBackground(QPainter& p, QSizeF s) {
    QLinearGradient body(0, 0, 0, s.height());
    body.setColorAt(0, kPanelTop);
    body.setColorAt(1, kPanelBottom);
    p.fillRect(QRectF(QPointF(0, 0), s), body);
    // The master strip across the top.
    const qreal stripHeight = 62;
    QLinearGradient strip(0, 0, 0, stripHeight);
    strip.setColorAt(0, QColor(0x2e, 0x33, 0x3a));
    strip.setColorAt(1, QColor(0x22, 0x26, 0x2c));
    p.fillRect(QRectF(0, 0, s.width(), stripHeight), strip);
    p.setPen(QPen(QColor(0x0c, 0x0e, 0x11), 1));
    // The dark line and the faint light one below it fill the two pixel rows just under the strip,
    // 62 to 64, and read as an engraved seam.
    p.drawLine(QPointF(0, stripHeight + 0.5), QPointF(s.width(), stripHeight + 0.5));
    p.setPen(QPen(QColor(255, 255, 255, 22), 1));
    p.drawLine(QPointF(0, stripHeight + 1.5), QPointF(s.width(), stripHeight + 1.5));
    // A thin accent line at the very top.
    QLinearGradient accent(0, 0, s.width(), 0);
    // The ends keep the accent's colour with zero alpha, so the line fades out to both sides over
    // the strip already painted.
    accent.setColorAt(0, QColor(kAccent.red(), kAccent.green(), kAccent.blue(), 0));
    accent.setColorAt(0.5, kAccent);
    accent.setColorAt(1, QColor(kAccent.red(), kAccent.green(), kAccent.blue(), 0));
    p.fillRect(QRectF(0, 0, s.width(), 1.5), accent);
}

// Numbers in the entries depend on each other. The thumb width given to a horizontal channel, 14
// or 12, is the width of the matching cap, and the 6 in the vertical channel is half of the
// 12-high cap. Resizing a cap means changing its channels too, or ticks and thumb no longer line
// up.
std::vector<Artwork> AllArtwork() {
    return {
        {133, {14, 22}, [](QPainter& p, QSizeF s) { FaderCap(p, s, false); }},
        {134, {180, 22}, [](QPainter& p, QSizeF s) { HorizontalChannel(p, s, 14, false); }},
        {169, {180, 22}, [](QPainter& p, QSizeF s) { HorizontalChannel(p, s, 14, true); }},
        {137, {16, 12}, [](QPainter& p, QSizeF s) { FaderCap(p, s, true); }},
        {138, {36, 104}, [](QPainter& p, QSizeF s) { VerticalChannel(p, s, 26, 1 + 6, 104 - 2 - 6, false); }},
        {141, {12, 20}, [](QPainter& p, QSizeF s) { FaderCap(p, s, false); }},
        {142, {160, 20}, [](QPainter& p, QSizeF s) { HorizontalChannel(p, s, 12, false); }},
        {155, {160, 20}, [](QPainter& p, QSizeF s) { HorizontalChannel(p, s, 12, true); }},
        {152, {64, 24}, [](QPainter& p, QSizeF s) { ButtonFace(p, s, false, kAccent); }},
        {154, {64, 24}, [](QPainter& p, QSizeF s) { ButtonFace(p, s, true, kAccent); }},
        {158, {72, 24}, [](QPainter& p, QSizeF s) { ButtonFace(p, s, false, kAccent); }},
        {157, {72, 24}, [](QPainter& p, QSizeF s) { ButtonFace(p, s, true, kAccent); }},
        {161,
         {30, 22},
         [](QPainter& p, QSizeF s) {
             ButtonFace(p, s, false, kMuteRed);
             Speaker(p, s, false);
         }},
        {160,
         {30, 22},
         [](QPainter& p, QSizeF s) {
             // The face goes first, since it fills the whole button and would hide the speaker.
             ButtonFace(p, s, true, kMuteRed);
             Speaker(p, s, true);
         }},
        {172,
         {30, 22},
         [](QPainter& p, QSizeF s) {
             ButtonFace(p, s, false, kMuteRed);
             Speaker(p, s, false);
         }},
        {173,
         {30, 22},
         [](QPainter& p, QSizeF s) {
             ButtonFace(p, s, true, kMuteRed);
             Speaker(p, s, true);
         }},
        {168, {96, 26}, [](QPainter& p, QSizeF s) { ButtonFace(p, s, false, kAccent); }},
        {167, {1139, 628}, [](QPainter& p, QSizeF s) { MainBackground(p, s); }},
    };
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: t6artwork <output dir>\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    for (const Artwork& art : AllArtwork()) {
        for (int scale : {1, 2}) {
            // The pixels start out uninitialised, so the fill that follows is needed; it also
            // leaves the area outside rounded corners transparent.
            QImage image(art.size * scale, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            {
                // The inner block ends the painter before the image is saved.
                QPainter p(&image);
                p.setRenderHint(QPainter::Antialiasing);
                p.scale(scale, scale);
                art.draw(p, QSizeF(art.size));
            }
            // The "@2x" suffix is the name Qt looks for beside the plain file on high-density
            // screens.
            const QString name =
                scale == 1 ? QStringLiteral("%1.png").arg(art.id) : QStringLiteral("%1@2x.png").arg(art.id);
            // Stops at the first failure, leaving the files already written in place. The folder
            // must exist, as nothing here creates it.
            if (!image.save(out.filePath(name))) {
                std::fprintf(stderr, "cannot write %s\n", qPrintable(out.filePath(name)));
                return 1;
            }
        }
    }
    return 0;
}
