#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtGlobal>

// JSON written inline in a test, parsed once; a typo in a fixture stops the test at once.
inline QJsonObject jsonObject(const QByteArray &text)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        qFatal("bad JSON fixture (%s): %s", qPrintable(error.errorString()), text.constData());
    return document.object();
}
