// The tile browser's drawing, stepping and window.
#include <algorithm>

#include "frontend/viewer.h"

namespace tolmar {

namespace {

constexpr char WINDOW_TITLE[] = "Tolmarian";
constexpr int32_t STEP_ROW = 100;

// Division rounded up, for b above 0: 321 by 320 gives 2, 320 by 320 gives 1.
uint32_t ceil_div(uint32_t a, uint32_t b) { return (a + b - 1) / b; }

// Event handlers return nothing, so the error text is parked in the state and the loop told to
// stop; run_viewer_window turns the text into its own error once the loop has ended.
void viewer_fail(ViewerState& state, ToolWindowLoop& loop, const Error& error) {
  state.failure = error.text;
  loop.exit();
}

void viewer_redraw(ViewerState& state, ToolWindowLoop& loop) {
  ToolWindowSize size = loop.inner_size();
  // With no area there is nothing to compose or present, so the frame is skipped without counting
  // as a failure.
  if (size.width == 0 || size.height == 0) return;
  compose_viewer_picture(state, size.width, size.height);
  Status shown = loop.present(state.surface, state.surface_width, state.surface_height);
  if (!shown) return viewer_fail(state, loop, shown.error());
  loop.set_title(viewer_title(state));
}

}  // namespace

const RgbPalette& viewer_palette(const ViewerState& state, uint32_t number) {
  // Palette n sits at index n - 1. A number past the loaded lookup palettes falls back to the base
  // palette, so a short list is never read beyond its end.
  if (number == 0 || number > state.lookup_palettes.size()) return state.palette_dat.palette;
  return state.lookup_palettes[number - 1];
}

void draw_viewer_tile(ViewerState& state) {
  std::fill(state.frame.begin(), state.frame.end(), 0);
  const ArtTile& tile = state.tiles.at(state.tile);
  uint32_t w = tile.width, h = tile.height;
  // The frame is already cleared, so an empty tile or one with too few pixels shows as black.
  // Leaving here also keeps f from being 0 in the divisions below; the product is taken in 64 bits
  // so that it cannot wrap.
  if (w == 0 || h == 0 || tile.pixels.size() < uint64_t(w) * h) return;
  // The larger of the two reductions is used for both directions, which keeps the proportions. A
  // 400 x 100 tile needs 2 across and 1 down, so f is 2: it is drawn 200 x 50 at left 60, top 75.
  uint32_t f = std::max(ceil_div(w, VIEWER_FRAME_WIDTH), ceil_div(h, VIEWER_FRAME_HEIGHT));
  uint32_t drawn_w = w / f, drawn_h = h / f;
  uint32_t left = (VIEWER_FRAME_WIDTH - drawn_w) / 2, top = (VIEWER_FRAME_HEIGHT - drawn_h) / 2;
  for (uint32_t i = 0; i < drawn_w; ++i) {
    // Tile pixels lie column after column, h bytes each, while the frame lies row after row. Drawn
    // column i is therefore source column f * i.
    const uint8_t* column = tile.pixels.data() + size_t(f) * i * h;
    for (uint32_t k = 0; k < drawn_h; ++k) {
      uint8_t p = column[size_t(f) * k];
      // Transparent pixels show the black background.
      state.frame[(top + k) * VIEWER_FRAME_WIDTH + left + i] = p == TRANSPARENT_PIXEL ? 0 : p;
    }
  }
}

uint32_t step_to_next_tile(ViewerState& state, int32_t step) {
  const int64_t n = static_cast<int64_t>(MAX_ART_TILES);
  // Bounded, so a table without a single drawn tile still ends the search; n equal steps round a
  // table of n lead back to the starting tile.
  for (int64_t tries = 0; tries < n; ++tries) {
    state.tile = static_cast<uint32_t>(((int64_t(state.tile) + step) % n + n) % n);
    if (state.tiles[state.tile].width != 0) break;
  }
  return state.tile;
}

// The keys that change the tile or the palette fall through to one shared draw, so the frame is up
// to date before the caller asks for a redraw. Escape and unknown keys return earlier and leave it
// alone.
ViewerKeyOutcome viewer_key_pressed(ViewerState& state, ToolKey key, char32_t character) {
  switch (key) {
    case ToolKey::Left:
      step_to_next_tile(state, -1);
      break;
    case ToolKey::Right:
      step_to_next_tile(state, 1);
      break;
    case ToolKey::Down:
      step_to_next_tile(state, -STEP_ROW);
      break;
    case ToolKey::Up:
      step_to_next_tile(state, STEP_ROW);
      break;
    case ToolKey::Home:
      state.tile = VIEWER_HOME_TILE;
      state.palette = VIEWER_HOME_PALETTE;
      break;
    case ToolKey::Escape:
      return ViewerKeyOutcome::End;
    case ToolKey::Other:
      if (character != U'p' && character != U'P') return ViewerKeyOutcome::Ignored;
      state.palette = (state.palette + 1) % VIEWER_PALETTE_COUNT;
      break;
  }
  draw_viewer_tile(state);
  return ViewerKeyOutcome::Redraw;
}

void compose_viewer_picture(ViewerState& state, uint32_t width, uint32_t height) {
  if (width != state.surface_width || height != state.surface_height) {
    state.surface.resize(size_t(width) * height);
    state.surface_width = width;
    state.surface_height = height;
  }
  std::fill(state.surface.begin(), state.surface.end(), 0);
  uint64_t pw, ph;
  // Compares the shapes by cross-multiplying. A 1000 x 600 window gives 2400 < 3000, so the height
  // decides: the picture is 800 x 600 with 100 black columns on either side. Otherwise the width
  // decides.
  if (uint64_t(height) * 4 < uint64_t(width) * 3) {
    ph = height;
    pw = uint64_t(height) * 4 / 3;
  } else {
    pw = width;
    ph = uint64_t(width) * 3 / 4;
  }
  // A window one pixel wide gives a height of 0; the divisions by pw and ph below need both above
  // 0.
  if (pw == 0 || ph == 0) return;
  uint64_t left = (width - pw) / 2, top = (height - ph) / 2;
  const RgbPalette& palette = viewer_palette(state, state.palette);
  // The source column for each output column is the same in every row, so it is worked out once
  // per picture.
  std::vector<uint32_t> columns(pw);
  for (uint64_t x = 0; x < pw; ++x) columns[x] = static_cast<uint32_t>(x * VIEWER_FRAME_WIDTH / pw);
  for (uint64_t y = 0; y < ph; ++y) {
    // The order of the operations matters: y * 200 / ph is first cut down to a whole row number,
    // and only then multiplied by the row length.
    const uint8_t* row = state.frame.data() + y * VIEWER_FRAME_HEIGHT / ph * VIEWER_FRAME_WIDTH;
    uint32_t* out = state.surface.data() + (top + y) * width + left;
    for (uint64_t x = 0; x < pw; ++x) out[x] = palette[row[columns[x]]];
  }
}

std::string viewer_title(const ViewerState& state) {
  const ArtTile& tile = state.tiles.at(state.tile);
  return "Tolmarian tile browser \u2014 tile " + std::to_string(state.tile) + " (" + std::to_string(tile.width) + "x" +
         std::to_string(tile.height) + ") palette " + std::to_string(state.palette) + " [arrows, Home, P]";
}

void viewer_resumed(ViewerState& state, ToolWindowLoop& loop) {
  // A later resume keeps the window and the current tile.
  if (loop.has_window()) return;
  Status created = loop.create_window(WINDOW_TITLE, VIEWER_WINDOW_WIDTH, VIEWER_WINDOW_HEIGHT);
  if (!created) return viewer_fail(state, loop, created.error());
  draw_viewer_tile(state);
  loop.request_redraw();
}

void viewer_window_event(ViewerState& state, ToolWindowLoop& loop, const ToolEvent& event) {
  switch (event.kind) {
    case ToolEventKind::Resumed:
      viewer_resumed(state, loop);
      break;
    case ToolEventKind::Resized:
      loop.request_redraw();
      break;
    case ToolEventKind::CloseRequested:
      loop.exit();
      break;
    case ToolEventKind::RedrawRequested:
      viewer_redraw(state, loop);
      break;
    case ToolEventKind::KeyPressed: {
      ViewerKeyOutcome outcome = viewer_key_pressed(state, event.key, event.character);
      if (outcome == ViewerKeyOutcome::End) loop.exit();
      else if (outcome == ViewerKeyOutcome::Redraw) loop.request_redraw();
      break;
    }
    case ToolEventKind::KeyReleased:
      break;
  }
}

}  // namespace tolmar
