// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls/StripPainting.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace t6::controls {

namespace {

// The threads the strips run on, started with the first strips and kept, so
// that a paint neither waits for threads to start nor meets the kernel
// mapping their stacks while it touches fresh pixmaps. Idle, they sleep.
class StripWorkers {
public:
    static StripWorkers& Here() {
        static StripWorkers workers(StripCountHere());
        return workers;
    }
    void Run(std::function<void()> task) {
        {
            std::lock_guard lock(m_mutex);
            m_tasks.push_back(std::move(task));
        }
        m_wake.notify_one();
    }
    ~StripWorkers() {
        {
            std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_wake.notify_all();
        for (std::thread& t : m_threads) t.join();
    }

private:
    explicit StripWorkers(int count) {
        for (int i = 0; i < count; ++i) m_threads.emplace_back([this] { Serve(); });
    }
    void Serve() {
        for (;;) {
            std::function<void()> task;
            {
                std::unique_lock lock(m_mutex);
                m_wake.wait(lock, [this] { return m_stopping || !m_tasks.empty(); });
                if (m_tasks.empty()) return;
                task = std::move(m_tasks.front());
                m_tasks.pop_front();
            }
            task();
        }
    }
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_tasks;
    bool m_stopping = false;
    std::vector<std::thread> m_threads;
};

}  // namespace

std::vector<QPainterPath> SplitSubpaths(const QPainterPath& path) {
    std::vector<QPainterPath> subpaths;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        switch (e.type) {
            case QPainterPath::MoveToElement:
                subpaths.emplace_back();
                subpaths.back().moveTo(e.x, e.y);
                break;
            case QPainterPath::LineToElement: subpaths.back().lineTo(e.x, e.y); break;
            case QPainterPath::CurveToElement: {
                const QPainterPath::Element c2 = path.elementAt(i + 1);
                const QPainterPath::Element end = path.elementAt(i + 2);
                subpaths.back().cubicTo(e.x, e.y, c2.x, c2.y, end.x, end.y);
                i += 2;
                break;
            }
            case QPainterPath::CurveToDataElement: break;  // read with their curve
        }
    }
    return subpaths;
}

QPainterPath SubpathsNear(const std::vector<QPainterPath>& subpaths, double left, double right, double reach,
                          Qt::FillRule fillRule) {
    QPainterPath near;
    for (const QPainterPath& subpath : subpaths) {
        const QRectF box = subpath.controlPointRect();
        if (box.right() + reach >= left && box.left() - reach < right) near.addPath(subpath);
    }
    // Set last: on an empty path it would add an element.
    if (!near.isEmpty()) near.setFillRule(fillRule);
    return near;
}

int StripCountHere() { return std::clamp(int(std::thread::hardware_concurrency()), 1, 8); }

namespace {

// The layers straight onto the image, as one painter.
void PaintStraight(QImage& image, const QTransform& toDevice, const std::vector<StripPainting::Layer>& layers) {
    QPainter painter(&image);
    painter.setTransform(toDevice);
    for (const StripPainting::Layer& paint : layers) paint(painter);
}

// Each layer onto transparent in the strip's columns of `layer`, then over
// the image there.
void PaintLayered(QImage& image, QImage& layer, const QRect& columns, const QTransform& toDevice,
                  const std::vector<StripPainting::Layer>& layers) {
    for (const StripPainting::Layer& paint : layers) {
        for (int y = columns.top(); y <= columns.bottom(); ++y)
            std::fill_n(reinterpret_cast<QRgb*>(layer.scanLine(y)) + columns.left(), columns.width(), QRgb(0));
        {
            QPainter painter(&layer);
            painter.setClipRect(columns);
            painter.setTransform(toDevice);
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            paint(painter);
        }
        QPainter painter(&image);
        painter.drawImage(columns, layer, columns);
    }
}

}  // namespace

StripPainting::StripPainting(const QRect& client, qreal ratio, int strips, const MakeStrip& makeStrip)
    : m_image(client.size() * ratio, QImage::Format_ARGB32_Premultiplied), m_ratio(ratio) {
    m_image.fill(Qt::transparent);
    if (m_image.isNull()) return;
    const int width = m_image.width();
    const int height = m_image.height();
    const QTransform toDevice(ratio, 0, 0, ratio, -client.left() * ratio, -client.top() * ratio);
    strips = std::clamp(strips, 1, width);
    m_unfinished = strips;
    if (strips == 1) {
        // Alone, the strip queues behind no other, and a thin pen may touch
        // a pixel twice in one stroke: straight onto the image.
        StripWorkers::Here().Run([=, this, layers = makeStrip(client.left(), client.left() + width / ratio)] {
            PaintStraight(m_image, toDevice, layers);
            Finished();
        });
        return;
    }
    // The strips write into the two buffers, each its own columns of every
    // row: the images up to a strip's right edge, painted through a clip of
    // its columns with the whole image's transform, so that every point lands
    // on the very coordinates it would for one painter, none left of the
    // image's edge.
    m_layer = QImage(m_image.size(), QImage::Format_ARGB32_Premultiplied);
    uchar* const bits = m_image.bits();
    uchar* const layerBits = m_layer.bits();
    const qsizetype bytesPerLine = m_image.bytesPerLine();
    for (int s = 0; s < strips; ++s) {
        const int x0 = width * s / strips;
        const int x1 = width * (s + 1) / strips;
        StripWorkers::Here().Run([=, this, layers = makeStrip(client.left() + x0 / ratio, client.left() + x1 / ratio)] {
            QImage image(bits, x1, height, bytesPerLine, QImage::Format_ARGB32_Premultiplied);
            QImage layer(layerBits, x1, height, bytesPerLine, QImage::Format_ARGB32_Premultiplied);
            PaintLayered(image, layer, QRect(x0, 0, x1 - x0, height), toDevice, layers);
            Finished();
        });
    }
}

void StripPainting::Finished() {
    std::lock_guard lock(m_mutex);
    if (--m_unfinished == 0) m_finished.notify_all();
}

StripPainting::~StripPainting() { Wait(); }

void StripPainting::Wait() {
    std::unique_lock lock(m_mutex);
    m_finished.wait(lock, [this] { return m_unfinished == 0; });
}

QImage StripPainting::Take() {
    Wait();
    QImage image = std::move(m_image);
    image.setDevicePixelRatio(m_ratio);
    return image;
}

}  // namespace t6::controls
