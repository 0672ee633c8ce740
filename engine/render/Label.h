#pragma once
// Text: TrueType labels rendered through SDL2_ttf into a texture of their own, and bitmap-font
// labels drawn as glyph quads from the font's page images. A label re-renders only when its text
// or its look changes. Works without a display.

#include <functional>
#include <string>
#include <vector>

#include "core/Node.h"
#include "core/Renderer.h"
#include "render/BMFontConfiguration.h"
#include "render/Texture2D.h"

namespace kb {

enum class TextHAlignment { LEFT, CENTER, RIGHT };
enum class TextVAlignment { TOP, CENTER, BOTTOM };

class Label : public Node {
public:
    /// A TrueType label; fontSize in points. A font file that cannot be found or opened is logged
    /// once and the label falls back to a system sans font (DejaVu Sans); it is never null for a
    /// missing font. dimensions (points): zero for a box that fits the text; a width wraps lines.
    static Label* createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                                const Size& dimensions = Size::ZERO, TextHAlignment hAlignment = TextHAlignment::LEFT,
                                TextVAlignment vAlignment = TextVAlignment::TOP);
    /// A TrueType label in the fallback sans font (the font name is ignored on the desktop).
    static Label* createWithSystemFont(const std::string& text, const std::string& font, float fontSize,
                                       const Size& dimensions = Size::ZERO,
                                       TextHAlignment hAlignment = TextHAlignment::LEFT,
                                       TextVAlignment vAlignment = TextVAlignment::TOP);
    /// A bitmap-font label; null (one log line) when the .fnt file or its pages cannot be read.
    static Label* createWithBMFont(const std::string& fntFile, const std::string& text,
                                   TextHAlignment hAlignment = TextHAlignment::LEFT, int maxLineWidth = 0);

    bool initWithTTF(const std::string& text, const std::string& fontFile, float fontSize, const Size& dimensions,
                     TextHAlignment hAlignment, TextVAlignment vAlignment);
    bool initWithBMFont(const std::string& fntFile, const std::string& text, TextHAlignment hAlignment,
                        int maxLineWidth);

    // text
    void setString(const std::string& text);
    const std::string& getString() const { return text; }
    int getStringNumLines() const { return lineCount; }

    // look
    /// The glyph colour (multiplied with the node's colour and opacity).
    void setTextColor(const Color4B& color);
    const Color4B& getTextColor() const { return textColor; }
    void setAlignment(TextHAlignment h);
    void setAlignment(TextHAlignment h, TextVAlignment v);
    void setHorizontalAlignment(TextHAlignment h) { setAlignment(h, vAlignment); }
    void setVerticalAlignment(TextVAlignment v) { setAlignment(hAlignment, v); }
    TextHAlignment getHorizontalAlignment() const { return hAlignment; }
    TextVAlignment getVerticalAlignment() const { return vAlignment; }
    /// Distance between baselines in points; 0 (default) uses the font's own.
    void setLineHeight(float points);
    float getLineHeight() const;
    /// Box size in points; zero fits the text. A width wraps lines at word boundaries.
    void setDimensions(float width, float height);
    const Size& getDimensions() const { return dimensions; }
    /// Wraps at this width in points (0: only at newlines).
    void setMaxLineWidth(float width);
    float getTTFFontSize() const { return fontSize; }
    /// Text wider than `maxWidth` (or taller than `maxHeight`) points is drawn smaller, keeping its
    /// proportions, so that it fits; it is never drawn larger. 0 leaves that side free.
    void setShrinkToFit(float maxWidth, float maxHeight = 0);
    /// The factor the text is drawn at (1 unless it was shrunk to fit).
    float getShrinkScale() const { return shrinkScale; }
    /// A ring of `width` points in `color` around every glyph (light text stays readable on a
    /// light picture); a width of 0 or a transparent colour removes it.
    void enableOutline(const Color4B& color, float width);
    bool hasOutline() const { return outlineWidth > 0 && outlineColor.a > 0; }
    const Color4B& getOutlineColor() const { return outlineColor; }
    float getOutlineWidth() const { return outlineWidth; }
    bool isBMFont() const { return bmFont.get() != nullptr; }

    /// How many times the label has laid out and rendered its text (for tests and profiling).
    unsigned getRenderCount() const { return renderCount; }
    /// The rendered text image of a TrueType label (null while the text is empty).
    Texture2D* getTexture() const { return texture.get(); }

    void draw(Renderer* renderer, const DrawContext& context) override;

    /// Public for subclasses' create factories; use a create function otherwise.
    Label() = default;

private:
    void rebuild();
    /// Shrinks the laid-out text (content size and glyph boxes) into the fit box.
    void applyShrink();
    void renderTTF();
    void layoutBMFont();
    /// Splits the text at newlines, then at spaces where a line is wider than maxWidthPx (0: no
    /// wrapping), into the first `lineCount` entries of `lines`. The lines and the wrapping scratch
    /// keep their storage from one text to the next: a label whose text changes in play (a score,
    /// a timer) lays out without allocating.
    void splitLines(float maxWidthPx, const std::function<int(const std::string&)>& measure);
    /// The next line of `lines`, emptied, counted in `lineCount`.
    std::string& nextLine();

    std::string text;
    std::string fontFile;
    float fontSize = 12;
    Size dimensions;
    float maxLineWidth = 0;
    float lineHeight = 0;
    TextHAlignment hAlignment = TextHAlignment::LEFT;
    TextVAlignment vAlignment = TextVAlignment::TOP;
    Color4B textColor = Color4B::WHITE;
    float fitWidth = 0, fitHeight = 0;
    float shrinkScale = 1;
    Color4B outlineColor{0, 0, 0, 0};
    float outlineWidth = 0;
    int lineCount = 0;
    std::vector<std::string> lines;       // the first `lineCount` are the text's lines
    std::string wrapLine, wrapCandidate;  // scratch of splitLines
    std::vector<uint32_t> codepoints;     // scratch of the bitmap-font layout
    unsigned renderCount = 0;
    bool ready = false;  // set once init has filled in every setting

    // TrueType
    void* ttfFont = nullptr;  // TTF_Font*, owned by the font cache
    RefPtr<Texture2D> texture;

    // bitmap font
    RefPtr<BMFontConfiguration> bmFont;
    struct GlyphQuad {
        Rect local;  // points, content space
        float u0, v0, u1, v1;
        int page;
    };
    std::vector<GlyphQuad> glyphs;
    std::vector<Vertex> scratchVertices;
    std::vector<uint16_t> scratchIndices;
};

}  // namespace kb
