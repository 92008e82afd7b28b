#pragma once

#include "qtwidgetbase.h"

class AddressLineEdit;
class QButtonGroup;
class QLineEdit;

// The main window's strip above the product view: the sync button, the
// breadcrumb of where the user is, and the search box. It only reports; the
// main window decides what a button or a search does. The style sheet paints
// its background (QtWidgetBase).
class QtAddressBar : public QtWidgetBase
{
    Q_OBJECT
public:
    // Ids that signalBtnClicked carries. Back and forward are built but kept
    // hidden; only the sync button is shown.
    enum ButtonId { BtnPrev = 0, BtnNext = 1, BtnSync = 2 };

    explicit QtAddressBar(QWidget *parent = nullptr);
    ~QtAddressBar() override;

    // The breadcrumb shows path split at every ">" (empty parts kept), and
    // keeps path whole for appendAddress.
    void setAddress(const QString &path);
    // The breadcrumb becomes exactly two segments: the whole path of the last
    // setAddress (not split) and name.
    void appendAddress(const QString &name);

    AddressLineEdit *addressLineEdit() const { return m_addressEdit; }
    QLineEdit *searchEdit() const { return m_searchEdit; }

    QSize sizeHint() const override;

signals:
    void signalBtnClicked(int id);
    // The search text as typed (not trimmed); never empty.
    void signalSearchClicked(const QString &text);

private slots:
    void SltBtnSearchClicked();

private:
    void initWidget();

    AddressLineEdit *m_addressEdit = nullptr;
    QWidget *m_searchWidget = nullptr;
    QLineEdit *m_searchEdit = nullptr;
    QButtonGroup *m_buttonGroup = nullptr;
};
