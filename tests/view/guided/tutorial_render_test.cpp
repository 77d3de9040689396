// Pictures of the guided modes drawn under Mesa into build/guided/, in English
// and Arabic, at 1280×720 and 2400×1080 (1600×720 of content): the tutorial's
// eight picture cards, a note, praise, the move step, an edge arrow and the
// done screen; the training rows; a lesson, a learn hint, the price plate
// mid-rise, a skull tag and open battle words. The checks are that each is
// drawn and that guidance shows where it belongs; the pictures are for eyes.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/files.hpp"
#include "platform/gfx/canvas.hpp"
#include "platform/gfx/recording_canvas.hpp"
#include "platform/gfx3d/renderer.hpp"
#include "platform/gfx3d/viewport.hpp"
#include "platform/image/image.hpp"
#include "platform/window/offscreen.hpp"
#include "platform/window/window.hpp"
#include "text/text.hpp"
#include "ui/ui.hpp"
#include "view/battle/hud.hpp"
#include "tests/view/battle/match_render_fixture.hpp"
#include "view/battle/match_harness.hpp"
#include "view/guided/training.hpp"
#include "view/guided/tutorial.hpp"

namespace qv {
namespace {

using render_test::Screen;
using render_test::SCREENS;

struct Shot : render_test::Shot<Hud> {
  Screen size;

  explicit Shot(Screen s) : render_test::Shot<Hud>(s.w, s.h, s.content), size(s) {}
  void start() {
    render_test::Shot<Hud>::start();
    h.run(2, 1.0 / 30.0);
  }
  Tutorial& tut() { return *static_cast<Tutorial*>(h.mv->tutorial.get()); }
  Sim::Squad& me() { return *h.mv->me(); }
  bool save(const std::string& name) {
    return save_to("guided", name + "_" + std::string(T::lang()) + "_" + size.tag + ".png");
  }
  // What the layer draws now, recorded.
  void record(RecordingCanvas& c) {
    c.clear();
    h.mv->layer->draw(c);
  }
};

class GuidedRender : public render_test::RenderTest {
 protected:
  void TearDown() override {
    RenderTest::TearDown();
    Hud::learn_test = false;
  }
};

// Sets the tutorial to a quiet frame of `step` with nothing waiting.
void settle(Tutorial& t, int step) {
  t.step = step;
  t._queue.clear();
  t._notes.clear();
  t.note.reset();
  t.show = 0.0;
  t.praise = 0.0;
  t.age = 0.5;
}

TEST_F(GuidedRender, TutorialPicturesNotesPraiseArrowAndDone) {
  for (const Screen& s : SCREENS)
    for (const char* lang : {"en", "ar"}) {
      SCOPED_TRACE(std::string(lang) + " " + s.tag);
      T::set_lang(lang);
      Shot b(s);
      b.h.mv->is_tutorial = true;
      b.start();
      Tutorial& t = b.tut();
      for (std::string_view card : {"goal", "squad", "move", "fight", "chest", "fuse", "gems", "rivals"}) {
        t.card = std::string(card);
        t.show = Tutorial::SHOW - 1.6;
        t.clock = 1.6;
        EXPECT_TRUE(b.save("card_" + t.card));
        RecordingCanvas rec(s.content);
        b.record(rec);
        // The caption, on one line or two, reads whole and no smaller than
        // the short ones; its lines keep apart and inside the card.
        const Rect card_r = Tutorial::picture_rect(s.content);
        std::vector<const DrawItem*> lines;
        for (const DrawItem& it : rec.items())
          if (it.kind == DrawItem::Kind::Text && it.color == Color::rgb(0xFFD23F) && card_r.contains(it.bounds.center()))
            lines.push_back(&it);
        std::string whole;
        for (const DrawItem* l : lines) whole += (whole.empty() ? "" : " ") + l->text;
        EXPECT_EQ(whole, std::string(T::t("tut_" + t.card + "_s"))) << card;
        ASSERT_LE(lines.size(), 2u) << card;
        for (const DrawItem* l : lines) {
          EXPECT_GE(l->px, 38) << card << ": " << l->text;
          EXPECT_GT(l->bounds.y, card_r.y + 8) << card;
          EXPECT_LT(l->bounds.bottom(), card_r.bottom() - 8) << card;
        }
        if (lines.size() == 2) {
          EXPECT_LT(lines[0]->bounds.bottom(), lines[1]->bounds.y) << card;
        }
        // "Tap to continue": large enough to read, on a dark plate under the card.
        const auto tap = rec.texts(T::t("tut_tap"));
        ASSERT_EQ(tap.size(), 1u) << card;
        EXPECT_GE(tap[0]->px, 22) << card;
        EXPECT_GT(tap[0]->bounds.y, card_r.bottom()) << card;
        bool plated = false;
        for (const DrawItem& it : rec.items())
          plated = plated || (it.kind == DrawItem::Kind::RoundBox && it.color.a > 0.7f && it.color.r < 0.2f &&
                              it.bounds.grown(1).contains(tap[0]->bounds.pos()) &&
                              it.bounds.grown(1).contains(tap[0]->bounds.pos() + tap[0]->bounds.size()));
        EXPECT_TRUE(plated) << card;
      }
      // The move card's hand, all round the knob's circle, stays above its caption.
      t.card = "move";
      for (double at : {0.0, 0.33, 0.66, 1.0}) {
        t.show = Tutorial::SHOW - 1.6 - at;
        RecordingCanvas rec(s.content);
        b.record(rec);
        const auto cap = rec.texts(T::t("tut_move_s"));
        ASSERT_FALSE(cap.empty());
        const float cap_top = cap.front()->pen.y - 0.75f * float(cap.front()->px);
        for (const DrawItem& it : rec.items()) {
          const bool hand = it.color == Color::white() || it.color == Color::rgb(0x1FA8A0);
          if (it.kind != DrawItem::Kind::Text && hand && it.bounds.w < 80) {
            EXPECT_LT(it.bounds.bottom(), cap_top) << "at beat " << at;
          }
        }
      }
      // A note on the trait, once the cards are up.
      settle(t, Tutorial::PICK);
      b.hud->_cards_t = 2.0;
      t.note = Tutorial::Note{"trait", "note_trait"};
      t.note_t = 1.4;
      EXPECT_TRUE(b.save("note_trait"));
      // Each note's bubble, pointer and all, stays clear of the cards' header
      // plate through the whole of its bob.
      const Rect plate = b.hud->_pick_plate("");
      std::vector<Tutorial::Note> notes = Tutorial::NOTES_PICK();
      notes.insert(notes.end(), Tutorial::NOTES_FUSE().begin(), Tutorial::NOTES_FUSE().end());
      for (const Tutorial::Note& n : notes) {
        const std::string& part = n.first;
        t.note = n;
        for (double at = 0.0; at < 2.1; at += 0.1) {
          t.clock = at;
          RecordingCanvas rec(s.content);
          b.record(rec);
          float low = 0;  // the bubble's lowest edge: its box, its pointer's rim
          for (const DrawItem& it : rec.items()) {
            const bool teal = it.kind == DrawItem::Kind::RoundBox && it.color == Color::rgb(0x12958E);
            const bool rim = it.kind == DrawItem::Kind::Polygon && it.color == Ui::INK && it.points.size() == 3;
            if (teal || rim) low = std::max(low, it.bounds.bottom());
          }
          ASSERT_GT(low, 0.0f) << part;
          EXPECT_LT(low, plate.y - 2) << part << " at clock " << at;
        }
      }
      t.note = Tutorial::Note{"trait", "note_trait"};
      // The first pick made by hand, then praise after the move step.
      t.note.reset();
      b.hud->_choose(Tutorial::WANT);
      b.h.run(20, 1.0 / 30.0);
      settle(t, Tutorial::FIGHT);
      t.praise = 1.0;
      t._praised = 1;
      EXPECT_TRUE(b.save("praise"));
      // The move step: spotlight on the stick and the hand dragging.
      settle(t, Tutorial::MOVE);
      t.age = 0.6;
      t.clock = 0.5;
      EXPECT_TRUE(b.save("move_step"));
      {
        RecordingCanvas rec(s.content);
        b.record(rec);
        EXPECT_FALSE(rec.texts(T::t("tut_skip")).empty());
        const auto skip = rec.texts(T::t("tut_skip"));
        ASSERT_FALSE(skip.empty());
        EXPECT_LT(skip.front()->bounds.x, 130.0f) << "the skip button stays top left";
      }
      // An edge arrow: the ghoul far off screen.
      settle(t, Tutorial::FIGHT);
      for (auto& m : b.h.mv->sim->monsters)
        if (m->alive && m->def_id == "ghoul") m->pos = b.me().pos + Vec2(-60.0f, -6.0f);
      EXPECT_TRUE(b.save("edge_arrow"));
      // The done screen with its button.
      settle(t, Tutorial::DONE);
      t.age = 1.6;
      EXPECT_TRUE(b.save("done"));
      RecordingCanvas rec(s.content);
      b.record(rec);
      EXPECT_FALSE(rec.texts(T::count(Tutorial::REWARD_CARDS, "n_prize")).empty());
    }
}

TEST_F(GuidedRender, TrainingRows) {
  for (const Screen& s : SCREENS)
    for (const char* lang : {"en", "ar"}) {
      SCOPED_TRACE(std::string(lang) + " " + s.tag);
      T::set_lang(lang);
      Shot b(s);
      b.h.mv->training_id = "rami";
      b.h.mv->record = false;
      b.start();
      auto& trn = *static_cast<Training*>(b.h.mv->tutorial.get());
      trn.press("fire");
      trn.press("pack");
      b.h.run(30, 1.0 / 30.0);
      trn._pressed["add"] = 0.05;
      EXPECT_TRUE(b.save("training_rows"));
    }
}

TEST_F(GuidedRender, LessonHintPricePlateSkullAndWords) {
  for (const Screen& s : SCREENS)
    for (const char* lang : {"en", "ar"}) {
      SCOPED_TRACE(std::string(lang) + " " + s.tag);
      T::set_lang(lang);
      Hud::learn_test = true;
      Shot b(s);
      b.h.mv->guided = true;
      b.start();
      b.hud->_choose(0);
      b.h.run(20, 1.0 / 30.0);
      const float w = s.content.x;
      b.hud->lesson = Hud::Lesson{"coins", std::string(T::t("gl_coins")), Vec2(w - 122.0f, 126.0f), 112, 1.0};
      EXPECT_TRUE(b.save("lesson_spot"));
      b.hud->lesson.reset();
      b.hud->lesson_gap = 99;
      b.hud->learn_now = "power";
      EXPECT_TRUE(b.save("learn_hint"));
      b.hud->learn_now.clear();
      b.hud->price_seen = b.h.mv->sim->price_for(b.me());
      b.hud->price_change = Hud::PriceChange{5, 10, 1.0};
      b.hud->emote_open = 3.0;
      b.hud->say_word(1);
      b.hud->emote_open = 3.0;
      EXPECT_TRUE(b.save("price_rise_words"));
    }
  // The rival tags by odds, with the skull for the stronger one.
  for (const char* lang : {"en", "ar"}) {
    T::set_lang(lang);
    const bool ar = std::string_view(lang) == "ar";
    Image img = render_canvas(
        640, 200,
        [&](Canvas& c) {
          c.fill_rect({0, 0, 640, 200}, Color::rgb(0x8A6A44));
          const double ratios[3] = {1.6, 1.0, 0.6};
          for (int i = 0; i < 3; ++i) {
            bool skull = false;
            const Color col = Hud::rival_col(ratios[i], &skull);
            const Vec2 a(110.0f + 200.0f * float(i), 100.0f);
            Ui::label(c, a, "Saqr", 28, col, 170, ar ? Align::Right : Align::Left);
            // Beside the name where it starts: its left in English, its right in Arabic.
            if (skull) Hud::skull(c, a + Vec2(ar ? 16.0f : -16.0f, -10.0f), 10);
          }
        },
        {Color::black(), false, {640, 200}});
    const auto dir = std::filesystem::path(QV_BINARY_DIR) / "guided";
    std::filesystem::create_directories(dir);
    EXPECT_TRUE(files::atomic_write(dir / (std::string("rival_tags_") + lang + ".png"), encode_png(img)));
  }
}

}  // namespace
}  // namespace qv
