/*
 * Draws a named icon in one colour from built-in SVG path data. Setting the name looks up the
 * data, parses it with PathDataReader and keeps the resulting outline; the scene graph then calls
 * updatePaintNode(), which paints the outline at the item's size in device pixels and shows it as
 * a texture. Two caches save repeated work: parsed outlines by name, and textures per window by
 * name, colour and pixel size. The textures belong to the window's cache and not to the items or
 * nodes, and are released when the window's scene graph is invalidated.
 */
#include "ui/icon_item.h"

#include <QHash>
#include <QLoggingCategory>
#include <QMutex>
#include <QPainter>
#include <QQuickWindow>
#include <QSGImageNode>
#include <QSGTexture>
#include <QVarLengthArray>
#include <QtMath>

#include <algorithm>
#include <charconv>
#include <cmath>

Q_LOGGING_CATEGORY(lcIcons, "canteen.ui.icons")

namespace {

// Outlines on a 24 × 24 grid.
const QHash<QString, QString> &iconData()
{
    // Each value must be readable by PathDataReader: data it refuses becomes an empty outline, and
    // setName() then logs the name as unknown.
    static const QHash<QString, QString> data{
        {QStringLiteral("person"),
         QStringLiteral(
             "M12 12c2.21 0 4-1.79 4-4s-1.79-4-4-4-4 1.79-4 4 1.79 4 4 4zm0 2c-2.67 0-8 1.34-8 4v2h16v-2c0-2.66-5."
             "33-4-8-4z")},
        {QStringLiteral("lock"),
         QStringLiteral(
             "M18 8h-1V6c0-2.76-2.24-5-5-5S7 3.24 7 6v2H6c-1.1 0-2 .9-2 2v10c0 1.1.9 2 2 2h12c1.1 0 2-.9 2-2V10c0-"
             "1.1-.9-2-2-2zm-6 9c-1.1 0-2-.9-2-2s.9-2 2-2 2 .9 2 2-.9 2-2 2zm3.1-9H8.9V6c0-1.71 1.39-3.1 3.1-3.1 "
             "1.71 0 3.1 1.39 3.1 3.1v2z")},
        {QStringLiteral("refresh"),
         QStringLiteral(
             "M17.65 6.35C16.2 4.9 14.21 4 12 4c-4.42 0-7.99 3.58-7.99 8s3.57 8 7.99 8c3.73 0 6.84-2.55 7.73-6h-2."
             "08c-.82 2.33-3.04 4-5.65 4-3.31 0-6-2.69-6-6s2.69-6 6-6c1.66 0 3.14.69 4.22 1.78L13 11h7V4l-2.35 "
             "2.35z")},
        {QStringLiteral("location_on"),
         QStringLiteral(
             "M12 2C8.13 2 5 5.13 5 9c0 5.25 7 13 7 13s7-7.75 7-13c0-3.87-3.13-7-7-7zm0 9.5c-1.38 0-2.5-1.12-2."
             "5-2.5s1.12-2.5 2.5-2.5 2.5 1.12 2.5 2.5-1.12 2.5-2.5 2.5z")},
        {QStringLiteral("storefront"),
         QStringLiteral("M20 4H4v2h16V4zm1 10v-2l-1-5H4l-1 5v2h1v6h10v-6h4v6h2v-6h1zm-9 4H6v-4h6v4z")},
        {QStringLiteral("logout"),
         QStringLiteral(
             "M17 7l-1.41 1.41L18.17 11H8v2h10.17l-2.58 2.58L17 17l5-5zM4 5h8V3H4c-1.1 0-2 .9-2 2v14c0 1.1.9 2 2 "
             "2h8v-2H4V5z")},
        {QStringLiteral("wifi_off"),
         QStringLiteral(
             "M22.99 9C19.15 5.16 13.8 3.76 8.84 4.78l2.52 2.52c3.47-.17 6.99 1.05 9.63 3.7l2-2zm-4 4c-1.29-1.29-2."
             "84-2.13-4.49-2.56l3.53 3.53.96-.97zM2 3.05L5.07 6.1C3.6 6.82 2.22 7.78 1 9l1.99 2c1.24-1.24 2.67-2."
             "16 4.2-2.77l2.24 2.24C7.81 10.89 6.27 11.73 5 13v.01L6.99 15c1.36-1.36 3.14-2.04 4.92-2.06L18.98 "
             "20l1.27-1.26L3.29 1.79 2 3.05zM9 17l3 3 3-3c-1.65-1.66-4.34-1.66-6 0z")},
        {QStringLiteral("system_update"),
         QStringLiteral(
             "M17 1.01L7 1c-1.1 0-2 .9-2 2v18c0 1.1.9 2 2 2h10c1.1 0 2-.9 2-2V3c0-1.1-.9-1.99-2-1.99zM17 19H7V5h10v14"
             "zm-1-6h-3V8h-2v5H8l4 4 4-4z")},
        {QStringLiteral("fullscreen"),
         QStringLiteral("M7 14H5v5h5v-2H7v-3zm-2-4h2V7h3V5H5v5zm12 7h-3v2h5v-5h-2v3zM14 5v2h3v3h2V5h-5z")},
        {QStringLiteral("close"),
         QStringLiteral(
             "M19 6.41L17.59 5 12 10.59 6.41 5 5 6.41 10.59 12 5 17.59 6.41 19 12 13.41 17.59 19 19 17.59 13.41 "
             "12z")},
        {QStringLiteral("add"), QStringLiteral("M19 13h-6v6h-2v-6H5v-2h6V5h2v6h6v2z")},
        {QStringLiteral("remove"), QStringLiteral("M19 13H5v-2h14v2z")},
        {QStringLiteral("delete"),
         QStringLiteral("M6 19c0 1.1.9 2 2 2h8c1.1 0 2-.9 2-2V7H6v12zM19 4h-3.5l-1-1h-5l-1 1H5v2h14V4z")},
        {QStringLiteral("search"),
         QStringLiteral("M15.5 14h-.79l-.28-.27C15.41 12.59 16 11.11 16 9.5 16 5.91 13.09 3 9.5 3S3 5.91 3 9.5 5.91 16 "
                        "9.5 16c1.61 0 3.09-.59 4.23-1.57l.27.28v.79l5 4.99L20.49 19l-4.99-5zm-6 0C7.01 14 5 11.99 5 "
                        "9.5S7.01 5 9.5 5 14 7.01 14 9.5 11.99 14 9.5 14z")},
        {QStringLiteral("print"),
         QStringLiteral("M19 8H5c-1.66 0-3 1.34-3 3v6h4v4h12v-4h4v-6c0-1.66-1.34-3-3-3zm-3 11H8v-5h8v5zm3-7c-.55 "
                        "0-1-.45-1-1s.45-1 1-1 1 .45 1 1-.45 1-1 1zm-1-9H6v4h12V3z")},
        {QStringLiteral("chevron_left"), QStringLiteral("M15.41 7.41L14 6l-6 6 6 6 1.41-1.41L10.83 12z")},
        {QStringLiteral("chevron_right"), QStringLiteral("M10 6L8.59 7.41 13.17 12l-4.58 4.59L10 18l6-6z")},
        {QStringLiteral("more_vert"),
         QStringLiteral("M12 8c1.1 0 2-.9 2-2s-.9-2-2-2-2 .9-2 2 .9 2 2 2zm0 2c-1.1 0-2 .9-2 2s.9 2 2 2 2-.9 "
                        "2-2-.9-2-2-2zm0 6c-1.1 0-2 .9-2 2s.9 2 2 2 2-.9 2-2-.9-2-2-2z")},
        {QStringLiteral("edit"),
         QStringLiteral("M3 17.25V21h3.75L17.81 9.94l-3.75-3.75L3 17.25zM20.71 7.04c.39-.39.39-1.02 "
                        "0-1.41l-2.34-2.34c-.39-.39-1.02-.39-1.41 0l-1.83 1.83 3.75 3.75 1.83-1.83z")},
        {QStringLiteral("content_copy"),
         QStringLiteral("M16 1H4c-1.1 0-2 .9-2 2v14h2V3h12V1zm3 4H8c-1.1 0-2 .9-2 2v14c0 1.1.9 2 2 2h11c1.1 0 2-.9 "
                        "2-2V7c0-1.1-.9-2-2-2zm0 16H8V7h11v14z")},
        {QStringLiteral("table"), QStringLiteral("M3 5h18v3H3zM5 8h2v11H5zm12 0h2v11h-2z")},
        {QStringLiteral("scanner"),
         QStringLiteral(
             "M2 5h2v14H2zM5 5h1v14H5zM7 5h3v14H7zM11 5h1v14h-1zM14 5h2v14h-2zM17 5h1v14h-1zM19 5h3v14h-3z")},
        {QStringLiteral("qr_code"),
         QStringLiteral(
             "M3 3h8v8H3zm2 2v4h4V5zM13 3h8v8h-8zm2 2v4h4V5zM3 13h8v8H3zm2 2v4h4v-4zM13 13h2v2h-2zM15 15h2v2h-2zM13 "
             "17h2v2h-2zM17 13h4v2h-4zM17 17h2v2h-2zM19 19h2v2h-2zM15 19h2v2h-2zM19 15h2v2h-2z")},
        {QStringLiteral("note"),
         QStringLiteral(
             "M6 2h8l6 6v12c0 1.1-.9 2-2 2H6c-1.1 0-2-.9-2-2V4c0-1.1.9-2 2-2zm7 1.5V9h5.5zM8 12v2h8v-2zm0 4v2h8v-2z")},
        {QStringLiteral("hourglass"),
         QStringLiteral("M6 2h12v6l-4 4 4 4v6H6v-6l4-4-4-4zm2 2v3.2l4 4 4-4V4zm4 8.8l-4 4V20h8v-3.2z")},
        {QStringLiteral("check_circle"),
         QStringLiteral("M12 2a10 10 0 1 0 0 20 10 10 0 0 0 0-20zm-2 15l-5-5 1.41-1.41L10 14.17l7.59-7.59L19 8z")},
        {QStringLiteral("error"), QStringLiteral("M12 2a10 10 0 1 0 0 20 10 10 0 0 0 0-20zm-1 5h2v6h-2zm0 8h2v2h-2z")},
        {QStringLiteral("timer_off"), QStringLiteral("M12 4a8 8 0 1 0 0 16 8 8 0 0 0 0-16zm0 2a6 6 0 1 1 0 12 6 6 0 0 "
                                                     "1 0-12zM11 8h2v5h-2zM9 1h6v2H9zM2.7 3.3l1.4-1.4 18 18-1.4 1.4z")},
        {QStringLiteral("camera_off"),
         QStringLiteral(
             "M3 7h4l2-2h6l2 2h4v12H3zm9 2.5a3.5 3.5 0 1 0 0 7 3.5 3.5 0 0 0 0-7zM2.7 3.3l1.4-1.4 18 18-1.4 1.4z")},
        {QStringLiteral("flash_on"), QStringLiteral("M7 2h10l-4 7h4l-8 13v-9H7z")},
        {QStringLiteral("flash_off"),
         QStringLiteral("M7 2h10l-4 7h4l-2.3 3.7L7 5.9zM7 9.6l5.4 5.4L9 22v-9H7zM2.7 3.3l1.4-1.4 18 18-1.4 1.4z")},
        {QStringLiteral("swap_horiz"), QStringLiteral("M7 10l-4 4 4 4v-3h7v-2H7zM17 6v3h-7v2h7v3l4-4z")},
        {QStringLiteral("assessment"),
         QStringLiteral("M4 3h16v18H4zM6 5v14h12V5zM8 12h2v5H8zM11 8h2v9h-2zM14 14h2v3h-2z")},
        {QStringLiteral("delivery_dining"),
         QStringLiteral("M3 14h9l2-5h4l3 5v3h-2a3 3 0 0 1-6 0H9a3 3 0 0 1-6 0H1v-3zM6 16a1 1 0 1 0 0 2 1 1 0 0 0 "
                        "0-2zM16 16a1 1 0 1 0 0 2 1 1 0 0 0 0-2z")},
        {QStringLiteral("volume_up"),
         QStringLiteral("M3 9h4l5-4v14l-5-4H3zM14 8.5a4 4 0 0 1 0 7v-2a2 2 0 0 0 0-3zM14 4.5a8 8 0 0 1 0 15v-2a6 6 0 0 "
                        "0 0-11z")},
        {QStringLiteral("volume_off"),
         QStringLiteral("M3 9h4l5-4v14l-5-4H3zM14.6 9.4l1.4-1.4 2.1 2.1 2.1-2.1 1.4 1.4-2.1 2.1 2.1 2.1-1.4 1.4-2.1-2.1"
                        "-2.1 2.1-1.4-1.4 2.1-2.1z")},
        {QStringLiteral("soup_kitchen"),
         QStringLiteral("M3 11h18a9 9 0 0 1-18 0zM8 3h2v6H8zM12 2h2v7h-2zM16 4h2v5h-2z")},
        {QStringLiteral("inventory"), QStringLiteral("M3 3h18v5H3zM4 9h16v12H4zM9 11v2h6v-2z")},
        {QStringLiteral("history"),
         QStringLiteral(
             "M13 3a9 9 0 1 0 0 18 9 9 0 0 0 0-18zm0 2a7 7 0 1 1 0 14 7 7 0 0 1 0-14zM12 7h2v5l4 2-1 1.7-5-2.7z")},
        {QStringLiteral("fullscreen_exit"),
         QStringLiteral("M5 16h3v3h2v-5H5zM8 8H5v2h5V5H8zM14 19h2v-3h3v-2h-5zM16 8V5h-2v5h5V8z")},
        {QStringLiteral("card_giftcard"),
         QStringLiteral("M3 7h18v5H3zM4 13h16v8H4zM11 7h2v14h-2zM12 7C10 3 6.5 3 7 5.5 7.4 7 10 7 12 7zm0 "
                        "0c2-4 5.5-4 5-1.5C16.6 7 14 7 12 7z")},
        {QStringLiteral("stars"),
         QStringLiteral("M12 2l2.9 6.9 7.1.7-5.4 4.7 1.7 7.2L12 17.8l-6.3 3.7 1.7-7.2L2 9.6l7.1-.7z")},
        {QStringLiteral("credit_card"), QStringLiteral("M2 5h20v14H2zM4 7v2h16V7zM4 12v5h16v-5zM6 14h5v2H6z")},
        {QStringLiteral("bolt"), QStringLiteral("M11 21h-1l1-7H7.5c-.9 0-.3-.8 0-1.1L13 3h1l-1 7h3.5c.5 0 .7.4.4.9z")},
        {QStringLiteral("person_search"),
         QStringLiteral("M10 4a4 4 0 1 0 0 8 4 4 0 0 0 0-8zM2 20c0-3 4-5 8-5l1.3.1A6 6 0 0 0 11.5 20zM17 12a4 4 0 1 0 "
                        "0 8 4 4 0 0 0 0-8zm0 2a2 2 0 1 1 0 4 2 2 0 0 1 0-4zM19.6 19l1.4-1.4 2.4 2.4-1.4 1.4z")},
        {QStringLiteral("person_add"),
         QStringLiteral(
             "M15 4a4 4 0 1 0 0 8 4 4 0 0 0 0-8zM7 20c0-3 4-5 8-5s8 2 8 5v1H7zM4 8h2v3h3v2H6v3H4v-3H1v-2h3z")},
        {QStringLiteral("schedule"),
         QStringLiteral("M12 2a10 10 0 1 0 0 20 10 10 0 0 0 0-20zm0 2a8 8 0 1 1 0 16 8 8 0 0 1 0-16zM11 6h2v5.4l4 "
                        "2.3-1 1.7-5-2.9z")},
        {QStringLiteral("check"), QStringLiteral("M9 16.2L4.8 12l-1.4 1.4L9 19 21 7l-1.4-1.4z")},
        {QStringLiteral("hotel"),
         QStringLiteral("M7 13a3 3 0 1 0 0-6 3 3 0 0 0 0 6zm12-6h-8v7H3V5H1v15h2v-3h18v3h2v-9a4 4 0 0 0-4-4z")},
        {QStringLiteral("room_service"),
         QStringLiteral("M2 17h20v2H2zm11.8-9.2A2 2 0 1 0 10.2 7.8 8 8 0 0 0 4 15h16a8 8 0 0 0-6.2-7.2z")},
        {QStringLiteral("savings"),
         QStringLiteral(
             "M19 9h-1.4A6 6 0 0 0 13 6.1V4h-2v2.1A6 6 0 0 0 5 12v1H3v2h2.4A6 6 0 0 0 8 18.6V21h2v-2h4v2h2v-2.4"
             "A6 6 0 0 0 18.7 15H21V9z")},
        {QStringLiteral("ticket"),
         QStringLiteral(
             "M22 10V6a2 2 0 0 0-2-2H4a2 2 0 0 0-2 2v4a2 2 0 0 1 0 4v4a2 2 0 0 0 2 2h16a2 2 0 0 0 2-2v-4a2 2 0 0 1"
             " 0-4zm-9 7.5h-2v-2h2zm0-4.5h-2v-2h2zm0-4.5h-2v-2h2z")},
        {QStringLiteral("receipt"),
         QStringLiteral(
             "M5 2h14v20l-2.3-1.5-2.4 1.5-2.3-1.5-2.3 1.5-2.4-1.5L5 22zM8 7v2h8V7zm0 4v2h8v-2zm0 4v2h5v-2z")},
    };
    return data;
}

// Reads SVG path data: numbers may run together where a sign or a second point starts the next
// ("2-.9", "1.1.9"), and a command's arguments may repeat without the letter.
class PathDataReader
{
public:
    // Keeps a view and no copy, so the text must outlive the reader.
    explicit PathDataReader(QStringView data)
        : m_data(data)
    {
    }

    // Reads one segment per turn of the loop until the text ends. Any error gives none instead of
    // the part read so far; empty text is no error and gives an empty path.
    std::optional<QPainterPath> read()
    {
        QPainterPath path;
        // Holes (the keyhole, the shackle) are where subpaths overlap an odd number of times.
        path.setFillRule(Qt::OddEvenFill);
        // Kept from turn to turn: a turn that starts with a number reuses it, so "l1 2 3 4" draws
        // two lines.
        QChar command;
        QPointF current;
        QPointF start;
        QPointF lastControl; // of the previous cubic or quadratic segment, for S and T
        QChar previous;
        while (true) {
            skipSeparators();
            if (atEnd())
                return path;
            const QChar c = m_data[m_at];
            if (c.isLetter()) {
                command = c;
                ++m_at;
            } else if (command.isNull() || command == u'z' || command == u'Z') {
                // Z reads nothing, so a number after it would be met again on every turn without
                // end.
                return std::nullopt; // numbers without a command
            }
            const bool relative = command.isLower();
            // Relative points all count from the point where the segment began, not from each
            // other. From (12, 12), "c2.21 0 4-1.79 4-4" has the controls (14.21, 12) and (16,
            // 10.21) and ends at (16, 8).
            const QPointF origin = relative ? current : QPointF();
            switch (command.toUpper().unicode()) {
            case 'M': {
                QPointF p;
                if (!point(p))
                    return std::nullopt;
                // A relative move at the very start counts from (0, 0), so "m3 4" and "M3 4" are
                // the same there.
                current = start = origin + p;
                path.moveTo(current);
                // Further pairs after a move are lines.
                command = relative ? u'l' : u'L';
                break;
            }
            case 'L': {
                QPointF p;
                if (!point(p))
                    return std::nullopt;
                current = origin + p;
                path.lineTo(current);
                break;
            }
            case 'H': {
                double x;
                if (!number(x))
                    return std::nullopt;
                current.setX(origin.x() + x);
                path.lineTo(current);
                break;
            }
            case 'V': {
                double y;
                if (!number(y))
                    return std::nullopt;
                current.setY(origin.y() + y);
                path.lineTo(current);
                break;
            }
            case 'C': {
                QPointF c1, c2, p;
                if (!point(c1) || !point(c2) || !point(p))
                    return std::nullopt;
                path.cubicTo(origin + c1, origin + c2, origin + p);
                lastControl = origin + c2;
                current = origin + p;
                break;
            }
            case 'S': {
                QPointF c2, p;
                if (!point(c2) || !point(p))
                    return std::nullopt;
                // Without a cubic just before, there is no control to mirror and the current point
                // stands in for it.
                const bool smooth = previous.toUpper() == u'C' || previous.toUpper() == u'S';
                // The mirror image of the last control keeps the curve smooth at the joint: at
                // (16, 8) with the last control (16, 10.21) this gives (16, 5.79).
                const QPointF c1 = smooth ? 2 * current - lastControl : current;
                path.cubicTo(c1, origin + c2, origin + p);
                lastControl = origin + c2;
                current = origin + p;
                break;
            }
            case 'Q': {
                QPointF c1, p;
                if (!point(c1) || !point(p))
                    return std::nullopt;
                path.quadTo(origin + c1, origin + p);
                lastControl = origin + c1;
                current = origin + p;
                break;
            }
            case 'T': {
                QPointF p;
                if (!point(p))
                    return std::nullopt;
                // Only a quadratic segment counts here; lastControl may still hold the control of
                // an older cubic one.
                const bool smooth = previous.toUpper() == u'Q' || previous.toUpper() == u'T';
                const QPointF c1 = smooth ? 2 * current - lastControl : current;
                path.quadTo(c1, origin + p);
                // The mirrored control is kept in turn, so a run of T segments goes on mirroring
                // from one to the next.
                lastControl = c1;
                current = origin + p;
                break;
            }
            case 'A': {
                double rx, ry, rotation, large, sweep;
                QPointF p;
                // Read in the order SVG gives them: "10 10 0 1 0 0 20" is two radii of 10, no
                // rotation, large set, sweep clear and the end point (0, 20).
                if (!number(rx) || !number(ry) || !number(rotation) || !flag(large) || !flag(sweep) || !point(p))
                    return std::nullopt;
                arcTo(path, current, origin + p, rx, ry, rotation, large != 0, sweep != 0);
                current = origin + p;
                break;
            }
            case 'Z':
                path.closeSubpath();
                // Drawing goes on from the subpath's start: if that was (12, 12), a following "m0
                // 2" begins at (12, 14).
                current = start;
                break;
            default: return std::nullopt;
            }
            // Set last, so S and T see the letter of the segment before. After a move this is
            // already L, which they treat like any other straight line.
            previous = command;
        }
    }

private:
    bool atEnd() const { return m_at >= m_data.size(); }

    // An arc's flag: a single 0 or 1, which may run into the next number ("0 01-2 0").
    bool flag(double &value)
    {
        skipSeparators();
        // number() would read "01" as a single number, so a flag takes exactly one character.
        if (atEnd() || (m_data[m_at] != u'0' && m_data[m_at] != u'1'))
            return false;
        value = m_data[m_at] == u'1' ? 1 : 0;
        ++m_at;
        return true;
    }

    // An elliptical arc from `from` to `to` as SVG draws it, in cubic pieces of at most 90°.
    static void arcTo(QPainterPath &path, QPointF from, QPointF to, double rx, double ry, double rotationDegrees,
                      bool large, bool sweep)
    {
        rx = std::abs(rx);
        ry = std::abs(ry);
        // Coinciding ends leave the ellipse undetermined, and SVG draws nothing for them.
        if (from == to)
            return;
        // A flat ellipse is a straight line; going on would also divide by the zero radius.
        if (rx == 0 || ry == 0) {
            path.lineTo(to);
            return;
        }
        const double phi = qDegreesToRadians(rotationDegrees);
        const double cosPhi = std::cos(phi), sinPhi = std::sin(phi);
        // The end points in the ellipse's own axes, centred between them.
        const double dx = (from.x() - to.x()) / 2, dy = (from.y() - to.y()) / 2;
        const double x1 = cosPhi * dx + sinPhi * dy;
        const double y1 = -sinPhi * dx + cosPhi * dy;
        // Radii too small to reach are scaled up just enough.
        const double reach = (x1 * x1) / (rx * rx) + (y1 * y1) / (ry * ry);
        // With both radii 1 and the ends 4 apart, reach is 4 and the radii grow to 2, so the ends
        // lie opposite each other on the ellipse.
        if (reach > 1) {
            rx *= std::sqrt(reach);
            ry *= std::sqrt(reach);
        }
        const double num = rx * rx * ry * ry - rx * rx * y1 * y1 - ry * ry * x1 * x1;
        const double den = rx * rx * y1 * y1 + ry * ry * x1 * x1;
        // After scaling up, num is zero but for rounding and may come out slightly negative; max()
        // keeps the root real. den is zero only when both offsets are.
        double factor = den > 0 ? std::sqrt(std::max(0.0, num / den)) : 0;
        // Two ellipses of this size pass through both ends. The sign chooses between their
        // centres, and the two flags together say which one is meant.
        if (large == sweep)
            factor = -factor;
        const double cx1 = factor * rx * y1 / ry;
        const double cy1 = -factor * ry * x1 / rx;
        const double cx = cosPhi * cx1 - sinPhi * cy1 + (from.x() + to.x()) / 2;
        const double cy = sinPhi * cx1 + cosPhi * cy1 + (from.y() + to.y()) / 2;
        // The signed angle from the first vector to the second, between -π and π.
        const auto angle = [](double ux, double uy, double vx, double vy) {
            return std::atan2(ux * vy - uy * vx, ux * vx + uy * vy);
        };
        // Dividing by the radii turns the ellipse into a unit circle, on which plain angles hold.
        const double start = angle(1, 0, (x1 - cx1) / rx, (y1 - cy1) / ry);
        double delta = angle((x1 - cx1) / rx, (y1 - cy1) / ry, (-x1 - cx1) / rx, (-y1 - cy1) / ry);
        // Sweep asks for a growing angle, which is clockwise with y pointing down; no sweep asks
        // for a falling one. From (12, 2) to (12, 22) with radii 10 and no sweep, delta goes from
        // π to -π and the arc passes (2, 12).
        if (!sweep && delta > 0)
            delta -= 2 * M_PI;
        else if (sweep && delta < 0)
            delta += 2 * M_PI;
        // A quarter turn per piece at most: a half circle gives 2, three quarters 3. The small
        // amount taken off keeps a rounding error from adding a piece, and max() keeps at least
        // one for a tiny arc.
        const int pieces = std::max(1, int(std::ceil(std::abs(delta) / (M_PI / 2) - 1e-9)));
        const double step = delta / pieces;
        // The length of the control handles, as a share of the radius, that brings a cubic close
        // to an arc of this step; about 0.5523 for 90°. It has the sign of step, so the handles
        // follow the direction of travel.
        const double k = 4.0 / 3.0 * std::tan(step / 4);
        const auto onEllipse = [&](double t, double scale, double dir) {
            // A point of the ellipse at angle t, or (dir) its tangent scaled by k.
            const double ex = dir ? -rx * std::sin(t) * scale : rx * std::cos(t);
            const double ey = dir ? ry * std::cos(t) * scale : ry * std::sin(t);
            // A tangent is a direction, so the centre is added for points only.
            return QPointF(cosPhi * ex - sinPhi * ey + (dir ? 0 : cx), sinPhi * ex + cosPhi * ey + (dir ? 0 : cy));
        };
        double t = start;
        for (int i = 0; i < pieces; ++i) {
            const double t2 = t + step;
            const QPointF p1 = onEllipse(t, 0, 0), p2 = onEllipse(t2, 0, 0);
            // The first control lies ahead of the start along its tangent, the second behind the
            // end along the end's.
            const QPointF c1 = p1 + onEllipse(t, k, 1);
            const QPointF c2 = p2 - onEllipse(t2, k, 1);
            // The last piece ends on the given point itself, so that rounding leaves no gap before
            // the next segment.
            path.cubicTo(c1, c2, i == pieces - 1 ? to : p2);
            t = t2;
        }
    }

    void skipSeparators()
    {
        while (!atEnd() && (m_data[m_at].isSpace() || m_data[m_at] == u','))
            ++m_at;
    }

    // Scans ahead for the longest text that is a number, then converts it. After a failure m_at
    // may have moved, but read() gives up then.
    bool number(double &value)
    {
        skipSeparators();
        const qsizetype begin = m_at;
        if (!atEnd() && (m_data[m_at] == u'-' || m_data[m_at] == u'+'))
            ++m_at;
        bool digits = false;
        bool point = false;
        while (!atEnd()) {
            const QChar c = m_data[m_at];
            if (c >= u'0' && c <= u'9') {
                digits = true;
            } else if (c == u'.' && !point) {
                point = true;
            } else {
                // A sign or a second point ends the number here: "1.1.9" gives 1.1 and leaves .9,
                // "2-.9" gives 2 and leaves -.9.
                break;
            }
            ++m_at;
        }
        if (digits && !atEnd() && (m_data[m_at] == u'e' || m_data[m_at] == u'E')) {
            qsizetype exponent = m_at + 1;
            if (exponent < m_data.size() && (m_data[exponent] == u'-' || m_data[exponent] == u'+'))
                ++exponent;
            // The e belongs to the number only if a digit follows, with or without a sign;
            // otherwise it is left unread.
            if (exponent < m_data.size() && m_data[exponent] >= u'0' && m_data[exponent] <= u'9') {
                m_at = exponent;
                while (!atEnd() && m_data[m_at] >= u'0' && m_data[m_at] <= u'9')
                    ++m_at;
            }
        }
        if (!digits)
            return false;
        // Only ASCII digits, point, sign and exponent are left: std::from_chars reads them a good
        // deal faster than QStringView::toDouble() and rounds them as exactly. It takes no '+'.
        QVarLengthArray<char, 32> text;
        for (qsizetype i = m_data[begin] == u'+' ? begin + 1 : begin; i < m_at; ++i)
            text.append(char(m_data[i].unicode()));
        const char *const last = text.constData() + text.size();
        const auto [end, error] = std::from_chars(text.constData(), last, value);
        // A number too large for a double is an error as well, and the whole text must have been
        // used.
        return error == std::errc() && end == last;
    }

    bool point(QPointF &p)
    {
        double x, y;
        if (!number(x) || !number(y))
            return false;
        p = QPointF(x, y);
        return true;
    }

    QStringView m_data;
    qsizetype m_at = 0;
};

} // namespace

namespace {

// The icons' textures of one window, for each name, colour and pixel size shown: made and used on
// its render thread while the GUI thread waits (updatePaintNode), and dropped with its scene
// graph. The desk's icons come in a handful of theme colours and sizes, so they stay few, as
// glyphs in a glyph cache do.
struct IconTextures
{
    struct Key
    {
        QString name;
        QRgba64 color;
        QSize size;
        bool operator==(const Key &other) const
        {
            return name == other.name && color == other.color && size == other.size;
        }
    };
    QHash<Key, QSGTexture *> textures;
};

// Uses only members that operator== compares, as equal keys must give equal hashes.
size_t qHash(const IconTextures::Key &key, size_t seed = 0)
{
    return qHashMulti(seed, key.name, quint64(key.color), key.size.width(), key.size.height());
}

// Guards the map of windows, which several render threads and the GUI thread may reach. A window's
// own textures are used in updatePaintNode() without it.
QMutex texturesLock;

QHash<const QQuickWindow *, IconTextures *> &windowsTextures()
{
    static QHash<const QQuickWindow *, IconTextures *> all;
    return all;
}

IconTextures *texturesOf(QQuickWindow *window)
{
    const QMutexLocker lock(&texturesLock);
    // The reference points into the map, so it holds good only while the lock is held and nothing
    // else is inserted.
    IconTextures *&textures = windowsTextures()[window];
    if (textures)
        return textures;
    textures = new IconTextures;
    // The scene graph goes (the window closes or lets its graphics go): so do its textures, on its
    // render thread. The window goes: so does its entry, so that a later window at its address
    // starts afresh.
    QObject::connect(
        window, &QQuickWindow::sceneGraphInvalidated, window,
        [window] {
            const QMutexLocker lock(&texturesLock);
            if (IconTextures *textures = windowsTextures().value(window)) {
                qDeleteAll(textures->textures);
                // The emptied object stays in the map with its connections, ready for a new scene
                // graph of the same window.
                textures->textures.clear();
            }
        },
        Qt::DirectConnection);
    // By the time destroyed is emitted the window is no longer a QQuickWindow, so the pointer
    // serves as a key and nothing more.
    QObject::connect(window, &QObject::destroyed, [window] {
        const QMutexLocker lock(&texturesLock);
        delete windowsTextures().take(window);
    });
    return textures;
}

} // namespace

IconItem::IconItem(QQuickItem *parent)
    : QQuickItem(parent)
{
    // Without this flag the scene graph does not ask the item for a node.
    setFlag(ItemHasContents);
}

void IconItem::setName(const QString &name)
{
    if (name == m_name)
        return;
    m_name = name;
    // Parsed here, so that updatePaintNode() finds the outline ready and stays away from the name
    // cache.
    m_outline = outline(name);
    // An empty name is a valid way to show nothing and is not logged.
    if (!name.isEmpty() && m_outline.isEmpty())
        qCWarning(lcIcons) << "no icon is named" << name;
    update();
    emit nameChanged();
}

void IconItem::setColor(const QColor &color)
{
    if (color == m_color)
        return;
    m_color = color;
    update();
    emit colorChanged();
}

QImage IconItem::paint(const QPainterPath &outline, const QColor &color, QSize size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage starts with undefined pixels, and the icon covers only some of them.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // A pen would draw a stroke around the fill and thicken the icon.
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    // Maps the 24 × 24 grid onto the image: at 36 pixels the factor is 1.5 and (12, 12) lands at
    // (18, 18). Width and height scale separately, so an item that is not square stretches the
    // icon.
    painter.scale(size.width() / 24.0, size.height() / 24.0);
    painter.drawPath(outline);
    painter.end();
    return image;
}

void IconItem::itemChange(ItemChange change, const ItemChangeData &value)
{
    QQuickItem::itemChange(change, value);
    // Width and height stay the same here while the size in device pixels changes, so a repaint
    // has to be asked for.
    if (change == ItemDevicePixelRatioHasChanged)
        update();
}

QSGNode *IconItem::updatePaintNode(QSGNode *old, UpdatePaintNodeData *)
{
    // The old node is either null or the image node returned by an earlier call.
    auto *node = static_cast<QSGImageNode *>(old);
    QQuickWindow *shownIn = window();
    const qreal ratio = shownIn ? shownIn->effectiveDevicePixelRatio() : 1.0;
    const QSize size(qRound(width() * ratio), qRound(height() * ratio));
    if (!shownIn || m_outline.isEmpty() || size.isEmpty()) {
        // Returning null does not free the old node, so it is deleted first; a later call then
        // makes a new one.
        delete node;
        return nullptr;
    }
    IconTextures *textures = texturesOf(shownIn);
    const IconTextures::Key key{m_name, m_color.rgba64(), size};
    QSGTexture *&texture = textures->textures[key];
    if (!texture)
        texture = shownIn->createTextureFromImage(paint(m_outline, m_color, size));
    if (!texture) {
        // Drops the empty entry; texture refers into the hash and must not be used after this.
        textures->textures.remove(key);
        delete node;
        return nullptr;
    }
    if (!node)
        node = shownIn->createImageNode(); // the texture stays the cache's
    // Set on each update, since name, colour or size may have led to another texture.
    node->setTexture(texture);
    node->setRect(boundingRect());
    node->setFiltering(smooth() ? QSGTexture::Linear : QSGTexture::Nearest);
    return node;
}

QPainterPath IconItem::outline(const QString &name)
{
    // Shared by all items and without a lock, so calls must not overlap on different threads.
    static QHash<QString, QPainterPath> outlines;
    if (const auto it = outlines.constFind(name); it != outlines.constEnd())
        return *it;
    const auto data = iconData().constFind(name);
    // Unknown names are not cached, so the cache cannot grow beyond the built-in table.
    if (data == iconData().constEnd())
        return {};
    // Unreadable data is cached as an empty path and so parsed only once.
    const QPainterPath path = parsePathData(*data).value_or(QPainterPath());
    outlines.insert(name, path);
    return path;
}

QStringList IconItem::names()
{
    QStringList all = iconData().keys();
    // A QHash has no fixed order, so the keys are sorted.
    all.sort();
    return all;
}

std::optional<QPainterPath> IconItem::parsePathData(QStringView data)
{
    return PathDataReader(data).read();
}
