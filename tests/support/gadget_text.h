#pragma once

#include <QByteArray>
#include <QMetaObject>
#include <QMetaProperty>
#include <QStringList>
#include <QVariant>
#include <QtGlobal>

// A record's properties as "name=value" text, so that a failing QCOMPARE of two records shows
// what differs. Fields without a property (optional values, nested lists) are not shown: tests
// compare those on their own. Use it from a toString overload next to the test:
//     char *toString(const DiningTable &table) { return gadgetToString(table); }
template<typename T> char *gadgetToString(const T &record)
{
    const QMetaObject &meta = T::staticMetaObject;
    QStringList parts;
    for (int i = meta.propertyOffset(); i < meta.propertyCount(); ++i) {
        const QMetaProperty property = meta.property(i);
        const QVariant value = property.readOnGadget(&record);
        QString text = value.toString();
        if (text.isEmpty() && value.metaType().id() != QMetaType::QString)
            text = QString::fromUtf8(value.metaType().name());
        parts.append(QString::fromLatin1(property.name()) + u'=' + text);
    }
    return qstrdup(('{' + parts.join(QStringLiteral(", ")).toUtf8() + '}').constData());
}
