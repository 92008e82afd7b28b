#pragma once

#include "addresslineedit.h"
#include "downloadwidget.h"
#include "mainwindow.h"
#include "productwidget.h"
#include "qtaddressbar.h"
#include "qttreewidget.h"
#include "qttreewidgetprivate.h"
#include "treeitemid.h"

#include <QApplication>
#include <QMouseEvent>
#include <QtTest>

// Counts the catalogue loads that main windows report in their log, so a
// test waits for the start slot (or a reload) to have run instead of
// guessing its time. install() once, in initTestCase.
struct CatalogueLoads
{
    static int &count()
    {
        static int loads = 0;
        return loads;
    }
    // The last "catalogue loaded" line.
    static QString &lastLine()
    {
        static QString line;
        return line;
    }
    static void install() { previous() = qInstallMessageHandler(handler); }

private:
    static QtMessageHandler &previous()
    {
        static QtMessageHandler handler = nullptr;
        return handler;
    }
    static void handler(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        if (message.startsWith(QLatin1String("catalogue loaded"))) {
            lastLine() = message;
            ++count();
        }
        previous()(type, context, message);
    }
};

// Reads and drives a MainWindow the way a user sees it: through its widgets,
// found by type, and mouse presses where the rows are painted.
struct MainWindowProbe
{
    MainWindow *window = nullptr;

    ProductWidget *productView() const { return window->findChild<ProductWidget *>(); }
    QtAddressBar *addressBar() const { return window->findChild<QtAddressBar *>(); }
    // The catalogue tree on the left (the product view holds trees of its own).
    QtTreeWidget *productTree() const
    {
        for (QtTreeWidget *tree : window->findChildren<QtTreeWidget *>()) {
            if (!productView()->isAncestorOf(tree))
                return tree;
        }
        return nullptr;
    }
    static DownloadWidget *downloadWindow()
    {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (auto *downloads = qobject_cast<DownloadWidget *>(widget))
                return downloads;
        }
        return nullptr;
    }
    QString address() const { return addressBar()->addressLineEdit()->segmentTexts().join(QLatin1Char('>')); }
    QString shownProduct() const
    {
        return productView()->productObject().value(QStringLiteral("productName")).toString();
    }

    // "id name [expanded] [selected]" per category, "  id name|link [selected]" per product.
    QStringList describeTree() const
    {
        const QtTreeWidget *tree = productTree();
        QStringList lines;
        for (int k = 1; k <= 16; ++k) {
            const QtTreeWidgetItem *category = tree->itemById(TreeItemId::topLevel(k));
            if (!category)
                continue;
            QString line = QStringLiteral("%1 %2").arg(category->id, 0, 16).arg(category->name);
            if (category->expanded)
                line += QStringLiteral(" expanded");
            lines << line;
            for (const QtTreeWidgetItem *product : category->children()) {
                QString productLine = QStringLiteral("  %1 %2|%3").arg(product->id, 0, 16).arg(product->name, product->group);
                if (product->id == tree->selectedId())
                    productLine += QStringLiteral(" selected");
                lines << productLine;
            }
        }
        return lines;
    }

    QtTreeWidgetItem *productRow(const QString &name) const
    {
        for (int k = 1; k <= 16; ++k) {
            QtTreeWidgetItem *category = productTree()->itemById(TreeItemId::topLevel(k));
            if (!category)
                continue;
            if (category->name == name)
                return category;
            for (QtTreeWidgetItem *product : category->children()) {
                if (product->name == name)
                    return product;
            }
        }
        return nullptr;
    }

    static void press(QWidget *widget, const QPoint &pos)
    {
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            const Qt::MouseButtons buttons = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
            QMouseEvent event(type, pos, widget->mapToGlobal(pos), Qt::LeftButton, buttons, Qt::NoModifier);
            QApplication::sendEvent(widget, &event);
        }
    }
    // Presses a row of a painted tree on its text, as a user would.
    static bool pressRow(QtTreeWidget *tree, const QtTreeWidgetItem *row)
    {
        tree->refresh();
        if (!row || row->rowRect.isEmpty())
            return false;
        press(tree->findChild<QtTreeWidgetPrivate *>(), QPoint(row->rowRect.left() + 100, row->rowRect.center().y()));
        return true;
    }
};
