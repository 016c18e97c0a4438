// Menu redraw cost on one core: a whole redraw of the 1120 x 728 canvas (a
// settings tab and the linked ONLINE page), and the band redraw that a hover
// moving between two bottom-row buttons causes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "bench/bench_main.h"
#include "ui/menu.h"
#include "ui/menu_internal.h"

namespace {

int values[14] = {1, 0, 12, 0, 0, 0, 0, 100, 0, 0, 0, 100, 100, 0};
int get(int item) { return item >= 0 && item < 14 ? values[item] : 0; }
void set(int item, int v) {
  if (item >= 0 && item < 14) values[item] = v;
}
void action(int) {}

online_view linked_view;

qmenu_host make_host() {
  qmenu_host h{};
  h.menu_get = get;
  h.menu_set = set;
  h.menu_action = action;
  h.eye_width = 1832;
  h.eye_height = 1920;
  h.options_saved = 1;
  h.talk_key = "STICK CLICK";
  return h;
}

// The online view of a linked session with voice chat.
menu_online_ops linked_ops() {
  menu_online_ops ops = *menu_online;
  ops.get_view = [](online_view* v) { *v = linked_view; };
  return ops;
}

void open_tab(qmenu_host* host, int tab, double* t) {
  qmenu_open(tab);
  qmenu_input in{};
  in.time = *t;
  qmenu_update(host, &in);
  *t += 1.0 / 72;
}

void BM_FullRedraw(benchmark::State& state) {
  menu_reset();
  std::memset(&linked_view, 0, sizeof linked_view);
  linked_view.state = ONLINE_VIEW_LINKED;
  linked_view.side = 1;
  linked_view.voice_on = 1;
  linked_view.partner_heard = 1;
  linked_view.ping = 42;
  linked_view.link_up = 1;
  std::strcpy(linked_view.partner, "PARTNER");
  std::strcpy(linked_view.room, "KX7P");
  static const menu_online_ops ops = linked_ops();
  menu_set_online_ops(&ops);
  qmenu_host host = make_host();
  double t = 1.0;
  open_tab(&host, int(state.range(0)), &t);
  std::vector<u32> canvas(size_t(QMENU_W) * QMENU_H);
  int rect[4];
  for (auto _ : state) {
    M.drawn = false;
    benchmark::DoNotOptimize(qmenu_render(&host, canvas.data(), t, rect));
  }
  menu_set_online_ops(nullptr);
}
BENCHMARK(BM_FullRedraw)->Arg(0)->Arg(4)->Unit(benchmark::kMillisecond);

void BM_HoverBandRedraw(benchmark::State& state) {
  menu_reset();
  menu_set_online_ops(nullptr);
  qmenu_host host = make_host();
  double t = 1.0;
  open_tab(&host, 0, &t);
  std::vector<u32> canvas(size_t(QMENU_W) * QMENU_H);
  int rect[4];
  qmenu_render(&host, canvas.data(), t, rect);
  // The pointer alternates between RESUME and RESTART GAME.
  const float xs[2] = {165, 440};
  int k = 0;
  long rows = 0, frames = 0;
  for (auto _ : state) {
    state.PauseTiming();
    qmenu_input in{};
    in.ptr_valid = 1;
    in.ptr_x = xs[k];
    in.ptr_y = 660;
    k ^= 1;
    for (int i = 0; i < 2; ++i) {
      in.time = t;
      t += 1.0 / 72;
      qmenu_update(&host, &in);
    }
    state.ResumeTiming();
    benchmark::DoNotOptimize(qmenu_render(&host, canvas.data(), t, rect));
    rows += rect[3];
    ++frames;
  }
  state.counters["band_rows"] = frames ? double(rows) / double(frames) : 0;
}
BENCHMARK(BM_HoverBandRedraw)->Unit(benchmark::kMillisecond);

}  // namespace

VDL_BENCHMARK_MAIN()
