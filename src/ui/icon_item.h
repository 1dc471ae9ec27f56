#pragma once

#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QQuickItem>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

// A single-colour icon of the desk, painted from its outline (SVG path data on a 24 × 24 grid)
// into an image of the size it shows at, its edges smoothed by the painter. A Shape would need a
// multisampled layer per icon for smooth edges: an offscreen buffer and shader work for each one.
// Each image is painted once per window, for its name, colour and size, and every icon that shows
// it draws that one texture: a new order line or dish card paints and uploads nothing. AppIcon.qml
// gives it its size.
class IconItem : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
public:
    explicit IconItem(QQuickItem *parent = nullptr);

    QString name() const { return m_name; }
    void setName(const QString &name);
    QColor color() const { return m_color; }
    void setColor(const QColor &color);

    // The outline of a named icon on the 24 × 24 grid; empty for a name the desk does not have.
    static QPainterPath outline(const QString &name);
    // Every name the desk has an outline for.
    static QStringList names();
    // The icon's image: outline filled in color, scaled from its grid to size pixels, edges
    // smoothed, the rest transparent.
    static QImage paint(const QPainterPath &outline, const QColor &color, QSize size);

    // SVG path data (the commands M, L, H, V, C, S, Q, T and Z, absolute and relative) as a path;
    // none when the data cannot be read.
    static std::optional<QPainterPath> parsePathData(QStringView data);

protected:
    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *data) override;
    // A screen of another pixel ratio shows another image (a new size does by itself).
    void itemChange(ItemChange change, const ItemChangeData &value) override;

signals:
    void nameChanged();
    void colorChanged();

private:
    QString m_name;
    QColor m_color;
    QPainterPath m_outline;
};
