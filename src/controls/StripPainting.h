#pragma once
// A drawing too dear for one thread (strokes of a long text path with wide
// round joins, whose self-overlapping outlines the rasteriser walks once per
// band of a few rows) painted into an image in vertical strips on worker
// threads, while the caller goes on.
//
// The pixels are those of one painter over the whole image: each strip's
// painter has the whole image's transform, so every point lands on the very
// coordinates it would for one painter, and draws through a clip of the
// strip's columns; the rasteriser's coverage of a pixel comes from the cells
// of its own row, exactly summed. A strip may leave out closed subpaths that
// reach none of its pixels: their signed area cancels out across a row.
// Pens of one device pixel or less break this (their stroker clips each
// line at the clip's edges, which moves its antialiasing): drawings with
// them take one strip, still drawn while the caller goes on.
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRect>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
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
    // What one strip draws, on the strip's thread, with a painter whose
    // transform maps client coordinates. It owns what it draws: nothing it
    // reads is shared with another strip (a painter path caches what it
    // works out about itself, unguarded).
    using Draw = std::function<void(QPainter& painter)>;
    // Makes a strip's drawing for the client columns [left, right), on the
    // constructing thread.
    using MakeStrip = std::function<Draw(double left, double right)>;

    // Draws into a transparent premultiplied image of `client` (client
    // coordinates) at `ratio`.
    StripPainting(const QRect& client, qreal ratio, int strips, const MakeStrip& makeStrip);
    ~StripPainting();
    StripPainting(const StripPainting&) = delete;
    StripPainting& operator=(const StripPainting&) = delete;

    // Waits for every strip and gives the image (device pixel ratio set).
    QImage Take();

private:
    void Wait();

    QImage m_image;
    qreal m_ratio;
    std::mutex m_mutex;
    std::condition_variable m_finished;
    int m_unfinished = 0;  // strips not yet drawn
};

}  // namespace t6::controls
