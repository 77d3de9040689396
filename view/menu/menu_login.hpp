#pragma once
// The daily login reward (menu_login.cpp): the seven-day cycle as a row of
// tiles and one Claim, and the tiles' words.
#include <array>
#include <string>
#include <string_view>

namespace qv {

class Canvas;
class MenuUi;

struct MenuLogin {
  explicit MenuLogin(MenuUi& ui);

  MenuUi& ui;

  void _draw_login(Canvas& ci);
  void _claim_login();

  // The login cards' words, in the language they were made in.
  struct LoginWords {
    std::string day, reward, prizes;
  };
  std::array<LoginWords, 7> _login_words;
  std::string_view _login_lang;
};

}  // namespace qv
