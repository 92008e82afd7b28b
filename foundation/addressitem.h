#pragma once

#include <QRect>
#include <QString>

// One segment of the breadcrumb (AddressLineEdit, which owns it): its place in
// the list, its text and its area in the breadcrumb's coordinates.
struct AddressItem
{
    int index = 0;
    QString text;
    QRect rect;
};
