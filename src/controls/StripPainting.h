// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A drawing too dear for one thread (strokes of a long text path with wide
// round joins, whose self-overlapping outlines the rasteriser walks once per
// band of a few rows) painted into an image in vertical strips on worker
// threads, while the caller goes on.
//
// The drawing is a series of layers, each one fill or one stroke of one
// solid colour. A strip paints a layer onto transparent in source mode,
// which leaves each pixel the colour times its coverage, and draws that over
// the layers beneath, as the one painter would have blended the colour at
// that coverage. (Painted straight over them, the fill would hand its spans
// to Qt's own pool of threads for blending, and the strips would queue
// there.)
//
// The pixels are those of one painter over the whole image: each strip's
// painter has the whole image's transform, so every point lands on the very
// coordinates it would for one painter, and paints through a clip of the
// strip's columns; the rasteriser's coverage of a pixel comes from the cells
// of its own row, exactly summed. A strip may leave out closed subpaths that
// reach none of its pixels: their signed area cancels out across a row.
// Pens of one device pixel or less break this (their stroker clips each
// line at the clip's edges, which moves its antialiasing, and may touch a
// pixel twice in one stroke): drawings with them take one strip, painted
// straight, still while the caller goes on.
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRect>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <vector>

namespace t6::controls {

// The subpaths of a path, each with the path's elements unchanged.
std::vector<QPainterPath> SplitSubpaths(const QPainterPath& path);

// The subpaths among `subpaths` whose control points come within `reach` of
// the client columns [left, right), joined into one path of `fillRule`.
QPainterPath SubpathsNear(const std::vector<QPainterPath>& subpaths, double left, double right, double reach,
                          Qt::FillRule fillRule);

// How many strips a drawing is split into here: one per hardware thread,
// at most eight (beyond that the strips' own costs outweigh the gain).
int StripCountHere();

class StripPainting {
public:
    // One layer of a strip: a single fill or stroke of one solid colour, on
    // the strip's thread, with a painter whose transform maps client
    // coordinates. It owns what it draws: nothing it reads is shared with
    // another strip (a painter path caches what it works out about itself,
    // unguarded).
    using Layer = std::function<void(QPainter& painter)>;
    // Makes a strip's layers, bottom first, for the client columns
    // [left, right), on the constructing thread.
    using MakeStrip = std::function<std::vector<Layer>(double left, double right)>;

    // Draws into a transparent premultiplied image of `client` (client
    // coordinates) at `ratio`.
    StripPainting(const QRect& client, qreal ratio, int strips, const MakeStrip& makeStrip);
    ~StripPainting();
    StripPainting(const StripPainting&) = delete;
    StripPainting& operator=(const StripPainting&) = delete;

    // Waits for every strip and gives the image (device pixel ratio set).
    QImage Take();

private:
    void Finished();  // by each strip, last
    void Wait();

    QImage m_image;
    QImage m_layer;  // each strip's layer being painted, in its columns (strips only)
    qreal m_ratio;
    std::mutex m_mutex;
    std::condition_variable m_finished;
    int m_unfinished = 0;  // strips not yet drawn
};

}  // namespace t6::controls
