#pragma once

#include <QAbstractListModel>
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <concepts>
#include <functional>
#include <type_traits>
#include <unordered_map>
#include <utility>

// A list model whose rows are known by a key (an id). Given a new list of rows, it changes what
// the views show into that list row by row, never by a reset:
//   - rows whose key is gone are removed (beginRemoveRows, a run of neighbours at a time);
//   - rows that stay but changed places are moved (beginMoveRows), as few as the order allows;
//   - rows with a new key are inserted where they stand (beginInsertRows, a run at a time);
//   - rows that stay report dataChanged only when a role they show changed, with those roles.
// A page of a longer list is appended with one beginInsertRows.
//
// Why never a reset: a view that is still building the delegates beyond the visible ones
// (ListView's cache buffer, incubated asynchronously) has Qt 6.4's DelegateModel cancel them
// against a count of 0 after a reset, and it warns; rows removed and inserted are followed
// cleanly. A reset also rebuilds every delegate, so a button under the finger or a scroll
// position is lost on any change.
//
// The model is a QObject (moc cannot make a template one); its rows live in a KeyedRows member of
// the derived model, which states the row type, the key and the roles:
//
//   class TableCardsModel : public KeyedListModel
//   {
//       Q_OBJECT
//       QML_ELEMENT
//       QML_UNCREATABLE("Made by TablePaneModel")
//   public:
//       enum Role { TableIdRole = Qt::UserRole + 1, NameRole };
//       explicit TableCardsModel(QObject *parent = nullptr)
//           : KeyedListModel(parent)
//           , rows(this, &TableCard::tableId,
//                  {{TableIdRole, "tableId", &TableCard::tableId}, {NameRole, "name", &TableCard::name}})
//       {
//       }
//       KeyedRows<TableCard> rows;
//   };
//
// A role is a field of the row (compared with ==), a field shown through a conversion, or a
// value worked out from the row (compared as worked out). Keys should be unique; rows that share
// a key are paired with the earlier rows of that key in order.
class KeyedListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ANONYMOUS
public:
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The rows of a model and the edits made to them between the model's begin and end calls.
    // KeyedRows is the one implementation.
    class Store
    {
    public:
        Store(const Store &) = delete;
        Store &operator=(const Store &) = delete;

    protected:
        explicit Store(KeyedListModel *model);
        virtual ~Store();

        virtual qsizetype count() const = 0;
        virtual QVariant value(qsizetype row, int role) const = 0;
        virtual QHash<int, QByteArray> roleNames() const = 0;

        // The incoming rows are the list being set or appended, held by the store while the
        // model applies it.
        virtual void removeStored(qsizetype first, qsizetype count) = 0;
        virtual void moveStored(qsizetype from, qsizetype to) = 0;
        // The incoming rows listed, inserted at row at in that order.
        virtual void insertIncoming(qsizetype at, const QList<qsizetype> &incoming) = 0;
        // The roles in which the stored row and the incoming row differ.
        virtual QList<int> changedRoles(qsizetype stored, qsizetype incoming) const = 0;
        virtual void takeIncoming(qsizetype stored, qsizetype incoming) = 0;
        // The stored rows become the incoming ones (same keys in the same order by now).
        virtual void adoptIncoming() = 0;

        // For each incoming row, the stored row of the same key (-1 for none): the model turns
        // its rows into the incoming list, or appends the incoming rows it does not list.
        void reconcile(const QList<qsizetype> &match);
        void appendPage(const QList<qsizetype> &match);

        KeyedListModel *model() const { return m_model; }

    private:
        friend class KeyedListModel;
        KeyedListModel *m_model;
    };

protected:
    explicit KeyedListModel(QObject *parent = nullptr);

private:
    void _reconcile(const QList<qsizetype> &match);
    void _appendPage(const QList<qsizetype> &match);
    void _emitChanged(const QList<qsizetype> &rows, const QList<QList<int>> &roles);

    Store *m_store = nullptr;
};

// One role of a KeyedRows model: its number, its name in QML, how a row shows it and when two
// rows show it alike.
template<typename Row> struct KeyedRole
{
    // A field shown as it is.
    template<typename T>
    KeyedRole(int role, QByteArray name, T Row::*field)
        : role(role)
        , name(std::move(name))
        , value([field](const Row &row) { return QVariant::fromValue(row.*field); })
        , same([field](const Row &a, const Row &b) { return a.*field == b.*field; })
    {
    }

    // A field shown through a conversion (a button as a map, an optional id as null or a number).
    template<typename T, typename Show>
    requires std::invocable<const Show &, const T &> KeyedRole(int role, QByteArray name, T Row::*field, Show show)
        : role(role)
        , name(std::move(name))
        , value([field, show](const Row &row) { return QVariant::fromValue(std::invoke(show, row.*field)); })
        , same([field](const Row &a, const Row &b) { return a.*field == b.*field; })
    {
    }

    // A value worked out from the row; two rows show it alike when it works out equal.
    template<typename Get>
    requires(!std::is_member_pointer_v<Get>)
        && std::invocable<const Get &, const Row &> KeyedRole(int role, QByteArray name, Get get)
        : role(role)
    , name(std::move(name))
    , value([get](const Row &row) { return QVariant::fromValue(std::invoke(get, row)); })
    , same([get](const Row &a, const Row &b) { return std::invoke(get, a) == std::invoke(get, b); })
    {
    }

    int role;
    QByteArray name;
    std::function<QVariant(const Row &)> value;
    std::function<bool(const Row &, const Row &)> same;
};

// The rows of a KeyedListModel, by key. Key needs == and std::hash (qint64, QString,
// std::optional<qint64>, ...).
template<typename Row, typename Key = qint64> class KeyedRows final : public KeyedListModel::Store
{
public:
    using Roles = QList<KeyedRole<Row>>;

    template<typename KeyOf>
    requires std::invocable<const KeyOf &, const Row &> KeyedRows(KeyedListModel *model, KeyOf keyOf, Roles roles)
        : Store(model)
        , m_keyOf([keyOf](const Row &row) { return Key(std::invoke(keyOf, row)); })
        , m_roles(std::move(roles))
    {
        for (qsizetype i = 0; i < m_roles.size(); ++i)
            m_roleAt.insert(m_roles.at(i).role, i);
    }

    const QList<Row> &rows() const { return m_rows; }
    qsizetype size() const { return m_rows.size(); }
    bool isEmpty() const { return m_rows.isEmpty(); }
    const Row &at(qsizetype row) const { return m_rows.at(row); }
    // The row of the first row with that key; -1 when none has it.
    qsizetype indexOf(const Key &key) const
    {
        for (qsizetype i = 0; i < m_rows.size(); ++i)
            if (m_keyOf(m_rows.at(i)) == key)
                return i;
        return -1;
    }

    // The model shows these rows, in this order.
    void set(QList<Row> rows) { _apply(std::move(rows), false); }
    // The next page: rows already listed (by key) change where they are, the others go at the end.
    void append(QList<Row> page) { _apply(std::move(page), true); }
    void clear() { set({}); }

protected:
    qsizetype count() const override { return m_rows.size(); }
    QVariant value(qsizetype row, int role) const override
    {
        const auto it = m_roleAt.constFind(role);
        return it == m_roleAt.constEnd() ? QVariant() : m_roles.at(*it).value(m_rows.at(row));
    }
    QHash<int, QByteArray> roleNames() const override
    {
        QHash<int, QByteArray> names;
        for (const KeyedRole<Row> &role : m_roles)
            names.insert(role.role, role.name);
        return names;
    }
    void removeStored(qsizetype first, qsizetype count) override { m_rows.remove(first, count); }
    void moveStored(qsizetype from, qsizetype to) override { m_rows.move(from, to); }
    void insertIncoming(qsizetype at, const QList<qsizetype> &incoming) override
    {
        for (qsizetype i = 0; i < incoming.size(); ++i)
            m_rows.insert(at + i, m_incoming->at(incoming.at(i)));
    }
    QList<int> changedRoles(qsizetype stored, qsizetype incoming) const override
    {
        QList<int> changed;
        const Row &was = m_rows.at(stored);
        const Row &now = m_incoming->at(incoming);
        for (const KeyedRole<Row> &role : m_roles)
            if (!role.same(was, now))
                changed.append(role.role);
        return changed;
    }
    void takeIncoming(qsizetype stored, qsizetype incoming) override
    {
        m_rows[stored] = std::move((*m_incoming)[incoming]);
    }
    void adoptIncoming() override { m_rows = std::move(*m_incoming); }

private:
    void _apply(QList<Row> incoming, bool page)
    {
        // The stored rows of each key, the first one first.
        std::unordered_map<Key, qsizetype> first;
        QList<qsizetype> next(m_rows.size(), -1);
        for (qsizetype i = m_rows.size() - 1; i >= 0; --i) {
            const auto [it, fresh] = first.try_emplace(m_keyOf(m_rows.at(i)), i);
            if (!fresh) {
                next[i] = it->second;
                it->second = i;
            }
        }
        QList<qsizetype> match(incoming.size(), -1);
        for (qsizetype i = 0; i < incoming.size(); ++i) {
            const auto it = first.find(m_keyOf(incoming.at(i)));
            if (it == first.end() || it->second < 0)
                continue;
            match[i] = it->second;
            it->second = next.at(it->second);
        }
        m_incoming = &incoming;
        if (page)
            appendPage(match);
        else
            reconcile(match);
        m_incoming = nullptr;
    }

    std::function<Key(const Row &)> m_keyOf;
    Roles m_roles;
    QHash<int, qsizetype> m_roleAt;
    QList<Row> m_rows;
    QList<Row> *m_incoming = nullptr;
};
