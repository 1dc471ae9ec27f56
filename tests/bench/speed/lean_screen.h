/*
 * Holds the lean screen's rows and its traffic with the back-end. Replies are parsed into plain
 * rows and handed to list models, which the QML reaches through the desk object. load() fills the
 * tables and dishes by replacing their rows, while add() posts a line, reads the order again and
 * appends what is new. A busy flag spans both requests of an add, so adds never overlap.
 */
#pragma once

// The lean screen's C++: what a developer would write for the same three panes, plainly. One
// list model per pane (a QAbstractListModel, reset on a search), one object that reads the
// catalogue and adds a line the way the desk does (the line's request, then the order read
// again), against the same fake back-end.

#include "stamping_network.h"
#include <QAbstractListModel>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

// One row type serves all three lists; tables leave price empty.
struct LeanRow
{
    qint64 id = 0;
    QString name;
    QString price;
};

// m_all keeps the full rows and m_shown the indexes of the visible ones, in ascending order. Each
// index in m_shown must stay within m_all, so both change together between the begin and end
// calls.
class LeanListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        NameRole,
        PriceRole
    };
    using QAbstractListModel::QAbstractListModel;

    // A flat list: only the invisible root has rows.
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_shown.size()); }
    QVariant data(const QModelIndex &index, int role) const override
    {
        // With m_shown = {2, 7}, view row 1 reads m_all[7].
        const LeanRow &row = m_all.at(m_shown.at(index.row()));
        switch (role) {
        case IdRole: return row.id;
        case NameRole: return row.name;
        case PriceRole: return row.price;
        }
        return {};
    }
    QHash<int, QByteArray> roleNames() const override
    {
        return {{IdRole, "rowId"}, {NameRole, "name"}, {PriceRole, "price"}};
    }
    void setRows(QList<LeanRow> rows)
    {
        beginResetModel();
        m_all = std::move(rows);
        // Rebuilt inside the reset, as indexes from the old rows could point past the new ones.
        _showAll();
        endResetModel();
    }
    void append(LeanRow row)
    {
        // First and last are the same because one row comes in: with three shown, it is 3 to 3. An
        // insert lets a view keep its existing delegates, which a reset would not.
        beginInsertRows({}, int(m_shown.size()), int(m_shown.size()));
        m_all.append(std::move(row));
        m_shown.append(m_all.size() - 1);
        endInsertRows();
    }
    // Counts hidden rows too; add() relies on it as the number of lines already held.
    qsizetype size() const { return m_all.size(); }
    // Matches a case-sensitive substring of the name; an empty keyword brings every row back. Rows
    // are only hidden, so no new request is needed.
    Q_INVOKABLE void filter(const QString &keyword)
    {
        beginResetModel();
        if (keyword.isEmpty()) {
            _showAll();
        } else {
            m_shown.clear();
            for (qsizetype i = 0; i < m_all.size(); ++i)
                if (m_all.at(i).name.contains(keyword))
                    m_shown.append(i);
        }
        endResetModel();
    }

private:
    void _showAll()
    {
        m_shown.resize(m_all.size());
        for (qsizetype i = 0; i < m_all.size(); ++i)
            m_shown[i] = i;
    }
    QList<LeanRow> m_all;
    QList<qsizetype> m_shown;
};

class LeanDesk : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QObject *dishes READ dishes CONSTANT)
    Q_PROPERTY(QObject *tables READ tables CONSTANT)
    Q_PROPERTY(QObject *lines READ lines CONSTANT)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
public:
    explicit LeanDesk(QString base)
        : m_base(std::move(base))
    {
    }
    QObject *dishes() { return &m_dishes; }
    QObject *tables() { return &m_tables; }
    QObject *lines() { return &m_lines; }
    bool busy() const { return m_busy; }

    // Both requests go out at once and may finish in either order, which is harmless as each fills
    // its own model.
    void load()
    {
        _get(QStringLiteral("/dining_tables"), [this](const QJsonValue &data) {
            QList<LeanRow> rows;
            for (const QJsonValue &t : data.toArray())
                rows.append({t[QLatin1String("id")].toInteger(), t[QLatin1String("name")].toString(), {}});
            m_tables.setRows(std::move(rows));
        });
        _get(QStringLiteral("/dishes"), [this](const QJsonValue &data) {
            QList<LeanRow> rows;
            const QJsonArray dishes = data.toArray();
            rows.reserve(dishes.size());
            for (const QJsonValue &d : dishes)
                rows.append(
                    {d[QLatin1String("id")].toInteger(), d[QLatin1String("name")].toString(),
                     QStringLiteral("¥") + QString::number(d[QLatin1String("sales_price")].toDouble(), 'f', 2)});
            m_dishes.setRows(std::move(rows));
        });
    }

    Q_INVOKABLE void add(qint64 dishId)
    {
        // A call made while an add is under way is dropped, not queued.
        if (m_busy)
            return;
        m_busy = true;
        emit busyChanged();
        QNetworkRequest request(QUrl(m_base + QStringLiteral("/dish_order_items")));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        const QByteArray body = QJsonDocument(QJsonObject{{"dish_order_id", 40}, {"dish_id", dishId}, {"quantity", 1}})
                                    .toJson(QJsonDocument::Compact);
        QNetworkReply *reply = m_network.post(request, body);
        connect(reply, &QNetworkReply::finished, this, [this, reply] {
            reply->deleteLater();
            _get(QStringLiteral("/dish_orders/40"), [this](const QJsonValue &data) {
                const QJsonArray items = data[QLatin1String("dish_order_items")].toArray();
                // Starts after the lines already held: with one held and two returned, only
                // items[1] is appended. This counts on the order listing its older lines first, in
                // the same sequence.
                for (qsizetype i = m_lines.size(); i < items.size(); ++i) {
                    const QJsonValue item = items.at(i);
                    m_lines.append(
                        {item[QLatin1String("id")].toInteger(), item[QLatin1String("dish_name")].toString(),
                         QStringLiteral("¥") + QString::number(item[QLatin1String("price")].toDouble(), 'f', 2)});
                }
                // Cleared after the appends, so whoever waits on busy finds the new lines in
                // place.
                m_busy = false;
                emit busyChanged();
            });
        });
    }

signals:
    void busyChanged();

private:
    template<typename Read> void _get(const QString &path, Read read)
    {
        QNetworkReply *reply = m_network.get(QNetworkRequest(QUrl(m_base + path)));
        // finished also comes after a failure. A body that is not JSON yields an undefined value,
        // which toArray() turns into an empty array, so read still runs and add() can clear busy.
        // The reply is its own signal's sender, hence deleteLater() rather than delete.
        connect(reply, &QNetworkReply::finished, this, [reply, read] {
            reply->deleteLater();
            read(QJsonDocument::fromJson(reply->readAll()).object().value(QLatin1String("data")));
        });
    }

    QString m_base;
    // Notes the time of the POST in add(), which timedTap() reports as tap_request.
    SpeedProbe::StampingNetwork m_network;
    LeanListModel m_dishes, m_tables, m_lines;
    bool m_busy = false;
};
