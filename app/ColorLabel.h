// A text label whose colours are asked for each time it paints, so that an owner can
// light up the label of the measurement under way without keeping colours in step.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "app/DrawnControl.h"
#include "platform/draw/Painter.h"

struct LabelColours {
    Colorref text;
    Colorref back;                         // the whole label
    std::optional<Colorref> behindText{};  // the cells the text takes, when they differ
    friend bool operator==(const LabelColours&, const LabelColours&) = default;
};

class CColorLabel : public CDrawnControl {
public:
    CColorLabel(wxWindow* parent, int id, const std::string& text, const wxPoint& pos, const wxSize& size,
                unsigned format);

    void SetText(const std::string& text);
    std::string GetText() const { return m_strText; }
    void SetFont(const draw::Font& font);
    const draw::Font& GetFont() const { return m_font; }
    unsigned GetFormat() const { return m_nFormat; }
    // The colours the label paints with now.
    LabelColours Colours() const;
    // Where the text goes: the label less a pixel at each side, so that no glyph touches
    // the edge of a label that ends at a column.
    draw::Rect TextRect() const;
    // Asked at every paint; without one the label paints white on its parent's background.
    void SetColourSource(std::function<LabelColours()> source);

    bool AcceptsFocus() const override { return false; }
    // Whether the screen shows the label as it would paint now: its last paint covered it
    // whole with the same text, colours, font and size.
    bool ShowsCurrentLook() const;

protected:
    void RenderInto(Image32& image) const override;
    void Painted(bool wholeClient) override;

private:
    struct Look {
        std::string text;
        LabelColours colours;
        std::string face;
        double pixelSize = 0;
        bool bold = false;
        wxSize size;
        // Every field: a colour left out (the one behind the text) keeps a lit label lit.
        bool operator==(const Look&) const = default;
    };
    Look CurrentLook() const;

    std::optional<Look> m_painted;
    std::string m_strText;
    draw::Font m_font = draw::FontFor(draw::FontRole::PanelText);
    unsigned m_nFormat;
    std::function<LabelColours()> m_colourSource;
};
