import QtQuick
import QtQuick.Controls

// The desk's label. Its text is shown as written, never read as markup: names, remarks, addresses
// and dish names come from the back-end and from customers, and "<img src=…>" or "<font …>" in
// them must neither fetch anything nor dress a text up as something it is not. Every text the
// desk lays out is one of these, or a CardLabel (the same rule) on the cards and lines made by the
// dozen.
Label {
    textFormat: Text.PlainText
}
