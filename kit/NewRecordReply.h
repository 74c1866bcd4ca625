#pragma once

#include <QString>
#include <QStringView>

#include <optional>

class QWidget;

// The ID of the record a create's reply names in `Field`: a whole number above 0. An empty or
// garbled reply names none; the window then adds no row and tells it with ShowNoNewRecord.
std::optional<qint64> NewRecordID(QStringView Field);
QString NoNewRecordText();
// The request failure box, "200 (<ID>):  The reply names no new record.".
void ShowNoNewRecord(QWidget* Owner, int ID);
