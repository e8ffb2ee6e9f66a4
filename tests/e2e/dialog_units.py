"""The dialog's template in pixels, worked out here from the template's font as this desktop's
fontconfig resolves it: a horizontal dialog unit is a quarter of the font's average character
width (the 52 letters of the alphabet), a vertical one an eighth of its height."""

import gi

gi.require_version("Pango", "1.0")
gi.require_version("PangoCairo", "1.0")
from gi.repository import Pango, PangoCairo  # noqa: E402

ALPHABET = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"


class DialogUnits:
    def __init__(self, face, points, dpi=96):
        """points may be fractional: a template's font grown with the desktop's text; dpi is
        the screen's resolution as the desktop sets it (gtk-xft-dpi)."""
        context = PangoCairo.FontMap.get_default().create_context()
        PangoCairo.context_set_resolution(context, dpi)
        font = Pango.FontDescription()
        font.set_family(face)
        font.set_size(round(points * Pango.SCALE))
        layout = Pango.Layout.new(context)
        layout.set_font_description(font)
        layout.set_text(ALPHABET, -1)
        _, logical = layout.get_extents()
        metrics = context.get_metrics(font, None)
        self.char_width = _rounded(logical.width, 52 * Pango.SCALE)
        self._context, self._font = context, font
        self.char_height = _rounded(metrics.get_ascent() + metrics.get_descent(), Pango.SCALE)

    def x(self, units):
        return _rounded(units * self.char_width, 4)

    def y(self, units):
        return _rounded(units * self.char_height, 8)

    def text_size(self, text):
        """(width, height) in pixels of text in this font, on one line."""
        layout = Pango.Layout.new(self._context)
        layout.set_font_description(self._font)
        layout.set_text(text, -1)
        _, logical = layout.get_pixel_extents()
        return logical.width, logical.height

    def rect(self, x, y, width, height):
        """(x, y, width, height) in pixels of a rectangle given in dialog units."""
        return self.x(x), self.y(y), self.x(width), self.y(height)


def _rounded(number, divisor):
    return (number + divisor // 2) // divisor
