#pragma once

#include <QString>

// A QR code of text as a data text: "data:image/png;base64," and the PNG in Base64.
QString qrImageDataText(const QString &text);
