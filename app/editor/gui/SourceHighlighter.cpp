#include "app/editor/gui/SourceHighlighter.h"

#include "app/framework/gui/Text8.h"

#include <QTextBlock>
#include <QTextDocument>

namespace {

QColor ColorOf(platform::rtf::ColorRef c)
{
    return QColor(platform::rtf::RedOf(c), platform::rtf::GreenOf(c), platform::rtf::BlueOf(c));
}

} // namespace

CSourceHighlighter::CSourceHighlighter(QTextDocument* document) : QSyntaxHighlighter(document)
{
    SetStyle(m_style);
}

void CSourceHighlighter::SetLanguage(std::shared_ptr<const CLanguage> language)
{
    m_language = std::move(language);
    if (!m_held)
        rehighlight();
}

void CSourceHighlighter::SetStyle(const editor::EditorStyle& style)
{
    m_style = style;
    using editor::HighlightFormat;
    for (HighlightFormat f : {HighlightFormat::Plain, HighlightFormat::Keyword, HighlightFormat::Label,
                              HighlightFormat::Flow, HighlightFormat::Comment}) {
        const platform::rtf::CharFormat cf = editor::FormatOf(f, style);
        QTextCharFormat& q = m_formats[static_cast<int>(f)];
        q = QTextCharFormat();
        q.setForeground(ColorOf(*cf.color));
        q.setFontWeight(cf.bold ? QFont::Bold : QFont::Normal);
    }
    if (m_language && !m_held)
        rehighlight();
}

void CSourceHighlighter::RehighlightAll(const std::function<void(int line)>& step)
{
    // One pass over the whole text as one edit: block by block, every line would be laid out
    // first, all 10,000 of a long file, where the view lays out only the lines it shows.
    m_step = &step;
    rehighlight();
    m_step = nullptr;
}

void CSourceHighlighter::highlightBlock(const QString& text)
{
    if (m_language) {
        const std::string line = fw::FromQt(text.left(editor::kMaxHighlightedColumns));
        for (const editor::HighlightRun& r : editor::HighlightLine(line, *m_language))
            setFormat(r.start, r.length, m_formats[static_cast<int>(r.format)]);
    }
    if (m_step)
        (*m_step)(currentBlock().blockNumber());
}
