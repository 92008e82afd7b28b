#pragma once

#include <QPoint>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

namespace Ui {
class UninstallWindow;
}

// The uninstaller's only window: a frameless form that asks twice, ends the
// main program, removes the directory that holds this executable while
// listing each removal, and closes. It touches nothing outside that
// directory: the workspace beside it and the main program's autostart entry
// stay. A directory that is no Korvan installation is refused on the log
// page, with nothing removed.
class UninstallWindow : public QWidget
{
    Q_OBJECT

public:
    // Ends the main program of the installation directory it is given.
    using KillStep = std::function<void(const QString &installDir)>;

    explicit UninstallWindow(QWidget *parent = nullptr);
    ~UninstallWindow() override;

    // The directory removed on confirmation: by default the one holding this
    // executable.
    QString targetDirectory() const;
    void setTargetDirectory(const QString &dir);

    // Replaces the ending of the main program, so that tests end nothing.
    void setKillStep(KillStep step);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private slots:
    void on_btnOk_clicked();

private:
    void killMainProgram();
    void deleteDirectory(const QString &path);
    void showLogPage();
    void appendLog(const QString &text);

    std::unique_ptr<Ui::UninstallWindow> ui;
    bool m_dragging = false;
    QPoint m_dragOffset;
    QString m_targetDir;
    KillStep m_killStep;
};
