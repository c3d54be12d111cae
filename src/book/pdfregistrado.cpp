/*
 * Shows a stored PDF as a report document: a QPdfDocument reads m_pdf through a QBuffer and
 * renders its pages as images to paint, and saveAs writes m_pdf itself.
 */
#include "book/pdfregistrado.h"

#include "platform/arquivo.h"
#include "platform/errors.h"

#include <QBuffer>
#include <QFileInfo>
#include <QPainter>
#include <QPdfDocument>

#include <algorithm>

namespace velix {

// m_pdf is declared before m_buffer, so the buffer wraps the moved bytes, not the argument.
PdfRegistrado::PdfRegistrado(QByteArray pdf, QString titulo)
    : m_pdf(std::move(pdf)), m_titulo(std::move(titulo)), m_buffer(std::make_unique<QBuffer>(&m_pdf)),
      m_documento(std::make_unique<QPdfDocument>())
{
    m_buffer->open(QIODevice::ReadOnly);
    m_documento->load(m_buffer.get());
    // A load that fails or yields no pages throws, so later calls can rely on page 0 existing.
    if (m_documento->status() != QPdfDocument::Status::Ready || m_documento->pageCount() < 1)
        throw Error(QStringLiteral("O PDF do livro registrado não pôde ser lido."));
}

PdfRegistrado::~PdfRegistrado()
{
    // The document reads the buffer until it goes.
    m_documento.reset();
}

int PdfRegistrado::pageCount() const
{
    return m_documento->pageCount();
}

QPageLayout PdfRegistrado::pageLayout() const
{
    const QSizeF pontos = m_documento->pagePointSize(0);
    const QPageLayout::Orientation orientacao =
        pontos.width() > pontos.height() ? QPageLayout::Landscape : QPageLayout::Portrait;
    // QPageSize takes the portrait size and the orientation apart: an 842 × 595 point page becomes
    // 595 × 842, Landscape.
    const QSizeF retrato = orientacao == QPageLayout::Landscape ? pontos.transposed() : pontos;
    return QPageLayout(QPageSize(retrato, QPageSize::Point), orientacao, QMarginsF(0, 0, 0, 0));
}

void PdfRegistrado::paintPage(int index, QPainter &painter) const
{
    if (index < 0 || index >= pageCount())
        return;
    const QSizeF pontos = m_documento->pagePointSize(index);
    // Pixels per point on the device, at most 300 dpi.
    const QRectF noDispositivo = painter.combinedTransform().mapRect(QRectF(QPointF(0, 0), pontos));
    // On a 144 dpi device one point maps to 2 pixels, so escala is 2; it is kept between 1 and
    // 300/72.
    const double escala = std::clamp(noDispositivo.width() / pontos.width(), 1.0, 300.0 / 72.0);
    const QSize tamanho = (pontos * escala).toSize();
    const QImage imagem = m_documento->render(index, tamanho);
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Drawn into the page's point rectangle, the image is scaled back down by the painter's
    // transform.
    painter.drawImage(QRectF(QPointF(0, 0), pontos), imagem);
    painter.restore();
}

void PdfRegistrado::saveAs(const QString &fileName) const
{
    if (QFileInfo(fileName).suffix().compare(QLatin1String("pdf"), Qt::CaseInsensitive) != 0)
        throw Error(QStringLiteral("Um livro registrado é salvo só como o PDF que foi registrado (arquivo .pdf)."));
    gravaArquivoInteiro(fileName, m_pdf);
}

} // namespace velix
