#include "views/sheet_output.h"

#include "app/snack_bar_host.h"
#include "print/sheet_painter.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QStandardPaths>

SheetOutput::SheetOutput(Bar snackBar, Source source, Name name, QObject* parent)
    : QObject(parent)
    , m_snackBar(std::move(snackBar))
    , m_source(std::move(source))
    , m_name(std::move(name)) {}

QUrl SheetOutput::suggestedFile() const {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QString name = m_name();
    name.replace(u'/', u'_').replace(u'\\', u'_');
    return QUrl::fromLocalFile(QDir(folder).filePath(name + QStringLiteral(".pdf")));
}

bool SheetOutput::exists(const QUrl& file) const {
    return file.isLocalFile() && QFileInfo::exists(file.toLocalFile());
}

void SheetOutput::savePdf(const QUrl& file) {
    if (!file.isLocalFile()) {
        m_snackBar().showError(QStringLiteral("PDF はこのコンピューターの中にしか保存できません"));
        return;
    }
    saveTo(file.toLocalFile());
}

void SheetOutput::print() {
    printDocument();
}

// Reads the document; a failed read, or an output gone meanwhile, gives nothing. A failed read is
// said at the window's bottom.
QCoro::Task<std::optional<SheetDocument>> SheetOutput::read() {
    QPointer<SheetOutput> self(this);
    std::optional<SheetDocument> document;
    try {
        auto pending = m_source();
        document = co_await pending;
    } catch (...) {
        if (self)
            m_snackBar().showError(QStringLiteral("曲を読み込めませんでした"));
        co_return std::nullopt;
    }
    if (!self || !document)
        co_return std::nullopt;
    document->spelling = ChordSpelling(m_spelling);
    co_return document;
}

QCoro::Task<> SheetOutput::saveTo(QString path) {
    auto pending = read();
    // The read resumes this at once, with no event in between: a document means this is alive.
    const std::optional<SheetDocument> loaded = co_await pending;
    if (!loaded)
        co_return;
    const SheetDocument& document = *loaded;
    const QString failure = SheetPainter::writePdf(document, path, SheetPainter::defaultPageSize());
    if (!failure.isEmpty()) {
        m_snackBar().showError(failure);
        co_return;
    }
    m_snackBar().show(QStringLiteral("PDF に保存しました: %1").arg(QFileInfo(path).fileName()));
    emit saved(path);
}

QCoro::Task<> SheetOutput::printDocument() {
    auto pending = read();
    // The read resumes this at once, with no event in between: a document means this is alive.
    const std::optional<SheetDocument> loaded = co_await pending;
    if (!loaded)
        co_return;
    const SheetDocument& document = *loaded;
    // Qt's print dialog is a widget: it needs the program to run as a QApplication.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        m_snackBar().showError(QStringLiteral("印刷ダイアログを開けません"));
        co_return;
    }
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(SheetPainter::defaultPageSize());
    printer.setDocName(m_name());
    // The dialog runs its own event loop: the screen may be gone when it returns.
    QPointer<SheetOutput> self(this);
    QPrintDialog dialog(&printer);
    dialog.setWindowTitle(QStringLiteral("印刷"));
    if (dialog.exec() != QDialog::Accepted || !self)
        co_return;
    const SheetPainter::Plan plan = SheetPainter::paint(document, printer);
    if (plan.sheetCount == 0 || printer.printerState() == QPrinter::Error) {
        m_snackBar().showError(QStringLiteral("印刷できませんでした"));
        co_return;
    }
    emit printed();
}
