// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/editorloader.h"

#include "base/core/errors.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>

namespace quorv {

const EditorModule &editorModule()
{
    static const EditorModule *loaded = nullptr;
    if (loaded)
        return *loaded;
    const QString path = QDir::cleanPath(QCoreApplication::applicationDirPath() + u'/'
                                         + QStringLiteral(QUORV_EDITOR_MODULE));
    // Kept loaded until the program ends.
    QLibrary library(path);
    using Entry = const EditorModule *(*)();
    const auto entry = reinterpret_cast<Entry>(library.resolve("quorvEditorModule"));
    if (!entry)
        throw Error(QStringLiteral("The editor cannot be loaded: %1").arg(library.errorString()));
    loaded = entry();
    return *loaded;
}

} // namespace quorv
