import QtQuick

// The label of what is made by the dozen (a dish card, a table card, an order line): a plain
// Text, shown as written as an AppLabel is, without the style's lookups a control's label makes
// for each one. It is given its colour and size where it is used; its font is the style's for a
// label (the system family at 14 px, the Material style without Roboto installed, as here).
Text {
    textFormat: Text.PlainText
    font.pixelSize: 14
}
