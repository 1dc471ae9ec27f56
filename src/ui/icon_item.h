#pragma once

#include <QColor>
#include <QPainterPath>
#include <QQuickPaintedItem>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

// A single-colour icon of the desk, painted from its outline (SVG path data on a 24 × 24 grid)
// into an image of the size it shows at, its edges smoothed by the painter. A Shape would need a
// multisampled layer per icon for smooth edges: an offscreen buffer and shader work for each one.
// AppIcon.qml gives it its size.
class IconItem : public QQuickPaintedItem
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

    void paint(QPainter *painter) override;

    // The outline of a named icon on the 24 × 24 grid; empty for a name the desk does not have.
    static QPainterPath outline(const QString &name);
    // Every name the desk has an outline for.
    static QStringList names();

    // SVG path data (the commands M, L, H, V, C, S, Q, T and Z, absolute and relative) as a path;
    // none when the data cannot be read.
    static std::optional<QPainterPath> parsePathData(QStringView data);

signals:
    void nameChanged();
    void colorChanged();

private:
    QString m_name;
    QColor m_color;
    QPainterPath m_outline;
};
