// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QWidget>

namespace quorv::test {

// The component of form named name, found as the end-to-end tests and
// assistive technology find it: by its object name. A form without it ends
// the test at once.
template<typename T> T *part(const QWidget &form, const char16_t *name)
{
    T *found = form.findChild<T *>(QString::fromUtf16(name));
    if (!found)
        qFatal("%s has no component %s of the expected class", qPrintable(form.objectName()),
               qPrintable(QString::fromUtf16(name)));
    return found;
}

} // namespace quorv::test
