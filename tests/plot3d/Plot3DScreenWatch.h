#pragma once

#include <QImage>
#include <QMutex>
#include <QMutexLocker>

#include <xcb/xcb.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <thread>

// Takes pictures of a window as the display server shows it, from a thread
// with a connection of its own, again and again until stopped: what the user
// sees while the GUI thread is busy. Pictures count from the moment `from`
// holds, as the thread finds before each picture.
class Plot3DScreenWatch
{
public:
    ~Plot3DScreenWatch() { stop(); }

    void watch(unsigned int window, std::function<bool()> from)
    {
        m_thread = std::thread([this, window, from] {
            xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
            while (!xcb_connection_has_error(connection) && !m_stop) {
                const bool counted = from();
                const QImage picture = grab(connection, window);
                if (counted && !picture.isNull()) {
                    QMutexLocker lock(&m_mutex);
                    if (m_pictures++ == 0)
                        m_first = picture;
                    m_last = picture;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            xcb_disconnect(connection);
        });
    }

    // Ends the watch once the picture under way is taken.
    void stop()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }

    int pictures() const
    {
        QMutexLocker lock(&m_mutex);
        return m_pictures;
    }
    QImage first() const
    {
        QMutexLocker lock(&m_mutex);
        return m_first;
    }
    QImage last() const
    {
        QMutexLocker lock(&m_mutex);
        return m_last;
    }

private:
    // The window's pixels on a 24-bit screen, or none (not shown).
    static QImage grab(xcb_connection_t *connection, unsigned int window)
    {
        xcb_get_geometry_reply_t *geometry =
            xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr);
        if (!geometry)
            return QImage();
        const int width = geometry->width, height = geometry->height, depth = geometry->depth;
        free(geometry);
        xcb_get_image_reply_t *image = xcb_get_image_reply(
            connection, xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0, width, height, ~0u), nullptr);
        if (!image)
            return QImage();
        QImage picture;
        if (depth == 24 && xcb_get_image_data_length(image) == width * height * 4) {
            picture = QImage(width, height, QImage::Format_RGB32);
            std::memcpy(picture.bits(), xcb_get_image_data(image), size_t(width) * height * 4);
        }
        free(image);
        return picture;
    }

    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    mutable QMutex m_mutex;
    QImage m_first;
    QImage m_last;
    int m_pictures = 0;
};
