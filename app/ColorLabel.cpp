/*
 * Draws a text label whose colours come from an optional source asked at each paint, with white
 * text on the parent's background otherwise. RenderInto fills the whole label, optionally fills
 * the cells behind the text in a second colour, and then draws the text. After each paint, Painted
 * records the look shown, or forgets it after a partial paint. ShowsCurrentLook lets an owner skip
 * repainting a label that already shows its current text, colours, font and size.
 */
#include "app/ColorLabel.h"

#include <algorithm>

#include "platform/draw/Painter.h"
#include "platform/draw/Raster.h"

CColorLabel::CColorLabel(wxWindow* parent, int id, const std::string& text, const wxPoint& pos,
                         const wxSize& size, unsigned format)
    : CDrawnControl(parent, id, pos, size), m_strText(text), m_nFormat(format) {}

void CColorLabel::SetText(const std::string& text) {
    // Setting the same text again causes no refresh.
    if (text == m_strText)
        return;
    m_strText = text;
    Refresh(false);
}

void CColorLabel::SetFont(const draw::Font& font) {
    m_font = font;
    Refresh(false);
}

void CColorLabel::SetColourSource(std::function<LabelColours()> source) {
    m_colourSource = std::move(source);
    Refresh(false);
}

LabelColours CColorLabel::Colours() const {
    // A source, once set, decides all three colours at every paint.
    if (m_colourSource)
        return m_colourSource();
    const uint32_t back = BackgroundPixel();
    return {Colorref::FromRgb(255, 255, 255), Colorref::FromRgb(PixelR(back), PixelG(back), PixelB(back))};
}

draw::Rect CColorLabel::TextRect() const {
    const wxSize size = GetClientSize();
    // Left, top, right and bottom: a 100-wide label gives columns 1 to 99. The right edge is at
    // least 1, so a 0- or 1-wide label gets an empty text box rather than an inverted one.
    return {1, 0, std::max(size.x - 1, 1), size.y};
}

void CColorLabel::RenderInto(Image32& image) const {
    const LabelColours c = Colours();
    draw::FillRect(image, {0, 0, image.width(), image.height()}, c.back.ToPixel());
    // The second fill is drawn only when it would change something: its colour differs from the
    // background and there is text to sit behind.
    if (c.behindText && *c.behindText != c.back && !m_strText.empty())
        draw::FillRect(image, draw::TextBox(TextRect(), m_strText, m_font, m_nFormat),
                       c.behindText->ToPixel());
    draw::DrawText(image, TextRect(), m_strText, m_font, c.text.ToPixel(), m_nFormat);
}

CColorLabel::Look CColorLabel::CurrentLook() const {
    return {m_strText, Colours(), m_font.face, m_font.pixelSize, m_font.bold, GetClientSize()};
}

bool CColorLabel::ShowsCurrentLook() const {
    return m_painted && *m_painted == CurrentLook();
}

void CColorLabel::Painted(bool wholeClient) {
    // Only a paint that covered the whole client can vouch for what the screen shows.
    if (wholeClient)
        m_painted = CurrentLook();
    else
        m_painted.reset();  // some of it may still show an older look
}
