#pragma once
// A registered book's stored PDF as the preview shows it: its pages drawn
// from the PDF itself (Qt PDF), printed from the preview like any report, and
// saved as the very bytes stored.

#include "platform/modal.h"

#include <QByteArray>
#include <QString>

#include <memory>

class QBuffer;
class QPdfDocument;

namespace velix {

class PdfRegistrado final : public ReportDocument {
public:
    /// Throws Error when `pdf` cannot be read as a PDF.
    PdfRegistrado(QByteArray pdf, QString titulo);
    ~PdfRegistrado() override;

    const QByteArray &pdf() const { return m_pdf; }

    QString title() const override { return m_titulo; }
    int pageCount() const override;
    /// The first page's size, without margins.
    QPageLayout pageLayout() const override;
    /// The page as an image at the device's resolution, at most 300 dpi.
    void paintPage(int index, QPainter &painter) const override;
    /// The stored PDF byte for byte to a ".pdf" file (written whole or not
    /// at all); any other name throws Error.
    void saveAs(const QString &fileName) const override;

private:
    QByteArray m_pdf;
    QString m_titulo;
    std::unique_ptr<QBuffer> m_buffer;
    std::unique_ptr<QPdfDocument> m_documento;
};

} // namespace velix
