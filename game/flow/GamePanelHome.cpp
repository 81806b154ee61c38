/*
 * Runs a chapter's pause controls, counters, skips and problem reports. Start binds the buttons to
 * the methods that Describe also registers by name; Update refreshes the texts and turns input
 * into pause, resume or report. The paused state is not stored here: it is the engine's time scale
 * being 0, which the pause, continue, home and skip paths set. A skip writes the progress keys,
 * then the checkpoint, and loads the scene from the write's callback.
 */
#include "game/flow/GamePanelHome.h"

#include <charconv>
#include <string>
#include <string_view>

#include "engine/core/Engine.h"
#include "engine/data/Log.h"
#include "engine/input/Input.h"
#include "game/Tags.h"
#include "game/flow/ChapterOpening.h"
#include "game/flow/SceneThreeUIManager.h"
#include "game/flow/SceneTwoUIManager.h"
#include "game/flow/UIManager.h"
#include "game/progress/ProgressKeys.h"

namespace game {

namespace {
constexpr const char* kTitleScene = "Start";
constexpr const char* kPauseButton = "Pause";  // the input's virtual button

// The counters are set every frame: a text that already reads so is left as it is.
void ShowText(engine::Text& t, std::string_view s) {
    if (t.text != s) t.text.assign(s);
}
void ShowNumber(engine::Text& t, int n) {
    // Sixteen characters are enough for a 32-bit int, as the longest, -2147483648, takes 11.
    // to_chars adds no terminator, so the length comes from the end pointer it returns.
    char buf[16];
    const auto r = std::to_chars(buf, buf + sizeof buf, n);
    ShowText(t, std::string_view(buf, static_cast<size_t>(r.ptr - buf)));
}

// Binds a button that the scene must set; one left unset gets a log line naming the field.
template <class Fn>
void BindRequired(engine::Behaviour* owner, engine::Ref<engine::Button>& button, const char* field, Fn fn) {
    if (engine::Button* b = button.get())
        b->AddListener(owner, fn);
    else
        engine::Log::Write(std::string("暂停面板缺少按钮：") + field);
}
}  // namespace

void GamePanelHome::Describe(engine::TypeBuilder<GamePanelHome>& b) {
    b.Field("pauseButton", &GamePanelHome::pauseButton)
        .Field("panelGame", &GamePanelHome::panelGame)
        .Field("continueButton", &GamePanelHome::continueButton)
        .Field("homeButton", &GamePanelHome::homeButton)
        .Field("coinValue", &GamePanelHome::coinValue)
        .Field("dieValue", &GamePanelHome::dieValue)
        .Field("testButton", &GamePanelHome::testButton)
        .Field("testButtonTwo", &GamePanelHome::testButtonTwo)
        .Field("testButtonThree", &GamePanelHome::testButtonThree)
        .Field("reportButton", &GamePanelHome::reportButton)
        .Field("reportText", &GamePanelHome::reportText)
        .Op("PauseGame", &GamePanelHome::PauseGame)
        .Op("ContinueGame", &GamePanelHome::ContinueGame)
        .Op("HomeGame", &GamePanelHome::HomeGame)
        .Op("TestGame", &GamePanelHome::TestGame)
        .Op("TestGameTwo", &GamePanelHome::TestGameTwo)
        .Op("TestGameThree", &GamePanelHome::TestGameThree)
        .Op("ReportProblem", &GamePanelHome::ReportProblem);
}

void GamePanelHome::Start() {
    BindRequired(this, pauseButton, "pauseButton", [this] { PauseGame(); });
    BindRequired(this, continueButton, "continueButton", [this] { ContinueGame(); });
    BindRequired(this, homeButton, "homeButton", [this] { HomeGame(); });
    BindRequired(this, testButton, "testButton", [this] { TestGame(); });
    if (engine::Button* b = testButtonTwo.get()) b->AddListener(this, [this] { TestGameTwo(); });
    if (engine::Button* b = testButtonThree.get()) b->AddListener(this, [this] { TestGameThree(); });
    if (engine::Button* b = reportButton.get()) b->AddListener(this, [this] { ReportProblem(); });
}

void GamePanelHome::Update() {
    const engine::Preferences& prefs = engine().prefs();
    // The counts are read again only when the store's version has moved; the texts below are still
    // checked each frame from the cached values.
    if (prefs.version() != countsAt_) {
        coins_ = prefs.GetInt(keys::kCoinNum);
        deaths_ = prefs.GetInt(keys::kDieNum);
        countsAt_ = prefs.version();
    }
    if (engine::Text* t = coinValue.get()) ShowNumber(*t, coins_);
    if (engine::Text* t = dieValue.get()) ShowNumber(*t, deaths_);

    const engine::Input& in = engine().input();
    // Focus loss is tested first and can only pause, so a pause press in the same frame cannot
    // resume the game behind the player's back.
    if (in.focusLost())
        PauseGame();
    else if (in.GetButtonDown(kPauseButton))
        paused() ? ContinueGame() : PauseGame();
    // Comes after the pause toggle, so a frame with both keys ends paused: ReportProblem pauses
    // again.
    if (in.GetKeyDown(engine::Key::F9)) ReportProblem();
    if (engine::Text* t = reportText.get()) {
        const std::string& last = engine().lastReport();
        const std::string& problem = engine().reportProblem();
        const std::string& place = engine().reportPlace();
        // A problem takes precedence over the last report, and with neither the text is emptied.
        // Without a place the path is put together from the data root: root "/d" and report "r1"
        // read "Report saved: /d/r1".
        if (!problem.empty())
            ShowText(*t, problem);
        else if (last.empty())
            ShowText(*t, "");
        else
            t->text = place.empty() ? "Report saved: " + engine().data().RootText() + "/" + last
                                    : "Report " + last + " saved " + place;
    }
}

void GamePanelHome::ReportProblem() {
    PauseGame();
    engine().RequestReport();
}

// The exact comparison works because PauseGame assigns a literal 0. Any other code that stops the
// clock this way also reads as paused, and the pause button then resumes it.
bool GamePanelHome::paused() const { return engine().time().timeScale == 0; }

void GamePanelHome::PauseGame() {
    if (engine::GameObject* p = panelGame.get()) p->SetActive(true);
    engine().time().timeScale = 0;
}

void GamePanelHome::ContinueGame() {
    if (engine::GameObject* p = panelGame.get()) p->SetActive(false);
    engine().time().timeScale = 1;
}

void GamePanelHome::HomeGame() {
    if (engine::GameObject* p = panelGame.get()) p->SetActive(false);
    // Time runs again before the pop, because PopUIPanel at once exits the top panel and resumes
    // the one below.
    engine().time().timeScale = 1;
    // The stored "level_num" picks the manager, not the scene's name; ClaimChapterOfScene keeps
    // the two in step when a chapter root is created. A manager that is not alive is skipped and
    // the title still loads.
    switch (ReadLevelNum()) {
        case 1:
            if (UIManager* m = UIManager::Instance()) m->PopUIPanel();
            break;
        case 2:
            if (SceneTwoUIManager* m = SceneTwoUIManager::Instance()) m->PopUIPanel();
            break;
        case 3:
            if (SceneThreeUIManager* m = SceneThreeUIManager::Instance()) m->PopUIPanel();
            break;
        default:  // chapter four, and anything else: only the title
            break;
    }
    engine().LoadScene(kTitleScene);
}

// OpeningOf gives nullptr outside 2 to 4, so the constants in these three calls must stay in that
// range to be dereferenced.
void GamePanelHome::TestGame() { Skip(*OpeningOf(2)); }
void GamePanelHome::TestGameTwo() { Skip(*OpeningOf(3)); }
void GamePanelHome::TestGameThree() { Skip(*OpeningOf(4)); }

void GamePanelHome::Skip(const ChapterOpening& row) {
    WriteOpeningKeys(row, engine().prefs());
    // Once the chapter's first checkpoint is written (on the next frame); the row is one of the
    // fixed table's, so it outlives the panel.
    WriteOpeningCheckpoint(row, [r = &row](bool ok) {
        // A failed write leaves the current scene running, with the pause panel and the clock as
        // they were.
        if (!ok) {
            engine::Log::Write(r->writeFailure);
            return;
        }
        // The engine is fetched afresh and `this` is not captured, so the callback does not need
        // the panel to be alive a frame later.
        engine::Engine& e = engine::E();
        // Chapter four's own body takes over: the carried player would stay behind as a second
        // player in it, still steered by the stick.
        if (r->bringsOwnBody) {
            if (engine::GameObject* player = e.FindWithTag(tags::kPlayer)) e.Destroy(player);
        }
        // A skip pressed while paused must not carry the stopped clock into the chapter it opens.
        e.time().timeScale = 1;
        e.LoadScene(r->scene);
    });
}

}  // namespace game
