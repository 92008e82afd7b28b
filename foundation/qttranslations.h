#pragma once

// Qt's own texts (the buttons and labels of its standard dialogs such as the
// colour dialog and the message boxes' "Yes" and "No", the fields' context
// menus) in Chinese whatever the desktop's language: Qt's "qt" catalogue for
// zh_CN (qtbase and the modules it names) from Qt's translations folder
// (QLibraryInfo::TranslationsPath; Debian's qttranslations5-l10n), installed
// on the application object. False, with a debug line, when it is not there:
// Qt then speaks English. The main program and the uninstaller both call it.
bool installQtTranslations();
