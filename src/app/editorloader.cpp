// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/editorloader.h"

#include "base/core/errors.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <dlfcn.h>

namespace quorv {

const EditorModule &editorModule()
{
    static const EditorModule *loaded = nullptr;
    if (loaded)
        return *loaded;
    const QString path = QDir::cleanPath(QCoreApplication::applicationDirPath() + u'/'
                                         + QStringLiteral(QUORV_EDITOR_MODULE));
    // Every symbol is bound at once, so that a module that does not fit the
    // program is refused here; it stays loaded until the program ends.
    void *module = ::dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    void *entry = module ? ::dlsym(module, "quorvEditorModule") : nullptr;
    if (!entry) {
        const char *why = ::dlerror();
        const QString reason = why ? QString::fromLocal8Bit(why) : path;
        if (module)
            ::dlclose(module);
        throw Error(QStringLiteral("The editor cannot be loaded: %1").arg(reason));
    }
    using Entry = const EditorModule *(*)();
    loaded = reinterpret_cast<Entry>(entry)();
    return *loaded;
}

} // namespace quorv
