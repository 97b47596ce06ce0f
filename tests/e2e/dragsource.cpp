// SPDX-License-Identifier: GPL-3.0-or-later
// A drag source for the end-to-end tests: a small window that starts a drag
// of the files given on its command line (text/uri-list) when the mouse is
// pressed in it, so that a scripted pointer can carry them to another
// program. Each finished drag prints the action the target took.
// A "file://" argument is taken as an encoded URL, as a file manager sends
// a name that is not UTF-8.
// Usage: dragsource FILE|URL...
#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>
#include <QWidget>

#include <cstdio>

namespace {

class Source : public QWidget
{
public:
    explicit Source(QList<QUrl> urls)
        : m_urls(std::move(urls))
    {
        setWindowTitle(QStringLiteral("dragsource"));
        setFixedSize(120, 120);
    }

protected:
    void mousePressEvent(QMouseEvent *) override
    {
        auto *drag = new QDrag(this);
        auto *data = new QMimeData;
        data->setUrls(m_urls);
        drag->setMimeData(data);
        const Qt::DropAction action = drag->exec(Qt::CopyAction | Qt::LinkAction);
        std::printf("dropped %d\n", int(action));
        std::fflush(stdout);
    }

private:
    QList<QUrl> m_urls;
};

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QList<QUrl> urls;
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        urls << (arg.startsWith("file://") ? QUrl::fromEncoded(arg)
                                           : QUrl::fromLocalFile(QString::fromLocal8Bit(arg)));
    }
    Source source(urls);
    source.show();
    return app.exec();
}
