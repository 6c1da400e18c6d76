// The shell's editor and view over a recording handler table: sizes, what
// reaches the runtime while closed or open, paints, mouse and keys, and the
// frame's window: in a real X server (skipped without one), or on Windows in
// a host window of the test's own.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/gui/CBitmap.h"
#include "platform/gui/CDrawContext.h"
#include "shell/CTrell.h"
#include "shell/CTrellEditor.h"
#include "shell/CTrellView.h"
#include "tests/editor/HostSession.h"
#ifdef _WIN32
#include <ole2.h>
#endif

using VSTGUI::CPoint;
using VSTGUI::CRect;

namespace {

// Drives the shell's editor and compares what its handlers were told with what was sent in. Input
// enters through the Trell_ functions, through the effect's dispatcher with editor opcodes, or
// through a view built by hand. The handlers write into one global record, which the Editor
// fixture clears before it makes a shell that has no editor yet. A test creates the editor first
// and then opens, idles and closes it. In the window tests paints and input arrive during idle
// calls, so those tests poll the record until it shows the event.
struct Recorded {
  int idles = 0;
  int draws = 0;
  double width = 0, height = 0;
  // Only its address is compared; the context itself may be gone once the paint is over.
  VSTGUI::CDrawContext* contextDuringDraw = nullptr;
  CTrell* drawnShell = nullptr;  // of the latest paint
  CTrell* pressedShell = nullptr;  // of the latest press
  int downs = 0, ups = 0, moves = 0;
  // Shared by press, release and move, so they hold the position of whichever came last.
  double x = 0, y = 0;
  // -1 means no such event yet, as 0 is a valid state with no button down.
  int downButtons = -1, upButtons = -1, moveButtons = -1;
  int keyCharacter = 0, keyModifier = 0, keyVirtual = 0;
};
// Global because the handlers are plain functions that receive a shell but no pointer to the test.
// SetUp resets it, so counts do not carry over from one test to the next.
Recorded recorded;

void RecordIdle(CTrell*) { ++recorded.idles; }
void RecordDraw(CTrell* shell, double width, double height) {
  ++recorded.draws;
  recorded.width = width;
  recorded.height = height;
  // Has to be read during the call, because the shell's pointer is null again once the paint ends.
  recorded.contextDuringDraw = shell->drawContext;
  recorded.drawnShell = shell;
  // Fills the whole view with opaque blue through the shell's own drawing calls, so that the pixel
  // checks can tell a finished paint. In captured pixels this colour reads 0xFF0000FF.
  Trell_SetFillColor(shell, 0, 0, 255, 255);
  Trell_DrawRect(shell, 0, 0, width, height, VSTGUI::kDrawFilled);
}
void RecordDown(CTrell* shell, double x, double y, int buttons) {
  ++recorded.downs;
  recorded.pressedShell = shell;
  recorded.x = x;
  recorded.y = y;
  recorded.downButtons = buttons;
}
void RecordUp(CTrell*, double x, double y, int buttons) {
  ++recorded.ups;
  recorded.x = x;
  recorded.y = y;
  recorded.upButtons = buttons;
}
void RecordMove(CTrell*, double x, double y, int buttons) {
  ++recorded.moves;
  recorded.x = x;
  recorded.y = y;
  recorded.moveButtons = buttons;
}
void RecordKey(CTrell*, int character, int modifier, int virtualKey) {
  recorded.keyCharacter = character;
  recorded.keyModifier = modifier;
  recorded.keyVirtual = virtualKey;
}

// A minimal host: it reports VST 2.4 and answers 0 to any other question.
VstIntPtr VSTCALLBACK Host(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
  return opcode == audioMasterVersion ? 2400 : 0;
}

class Editor : public ::testing::Test {
 protected:
  void SetUp() override {
    // Cleared before the shell exists, so that anything recorded from its construction onwards
    // belongs to this test.
    recorded = Recorded();
    callbacks.OnEditorIdle = &RecordIdle;
    callbacks.OnDraw = &RecordDraw;
    callbacks.OnMouseDown = &RecordDown;
    callbacks.OnMouseUp = &RecordUp;
    callbacks.OnMouseMoved = &RecordMove;
    callbacks.OnKeyDown = &RecordKey;
    makeShell();
  }
  void makeShell() { shell = std::make_unique<CTrell>(nullptr, callbacks, &Host, 1, 0); }
  // Calls through the AEffect's function pointer, the way a host does, and not through the shell's
  // C++ methods. The index and the float argument are fixed at 0.
  VstIntPtr dispatch(VstInt32 opcode, VstIntPtr value = 0, void* ptr = nullptr) {
    AEffect* effect = Trell_GetAEffect(shell.get());
    return effect->dispatcher(effect, opcode, 0, value, ptr, 0.0f);
  }
  // Null when the shell has no editor, so tests create one before they follow this pointer.
  CTrellEditor* editor() { return dynamic_cast<CTrellEditor*>(shell->getEditor()); }

  // The braces make every entry null until SetUp fills it.
  TrellCallbacks callbacks{};
  std::unique_ptr<CTrell> shell;
};

TEST_F(Editor, SizeIsKnownOnceCreatedWhetherOpenOrNot) {
  // Odd starting values show whether a refused call leaves the caller's variables alone.
  int width = -7, height = -7;
  EXPECT_EQ(Trell_GetEditorSize(shell.get(), &width, &height), 0);
  EXPECT_EQ(width, -7);
  EXPECT_EQ(Trell_GetEditorSize(nullptr, &width, &height), 0);
  EXPECT_EQ(Trell_CreateEditor(nullptr, 200, 200), 0);

  ASSERT_EQ(Trell_CreateEditor(shell.get(), 200, 200), 1);
  AEffEditor* first = shell->getEditor();
  // A second creation is refused: the first editor stays, with its 200 by 200 and not the new 300
  // by 100.
  EXPECT_EQ(Trell_CreateEditor(shell.get(), 300, 100), 0);
  EXPECT_EQ(shell->getEditor(), first);
  EXPECT_NE(Trell_GetAEffect(shell.get())->flags & effFlagsHasEditor, 0);

  EXPECT_EQ(Trell_GetEditorSize(shell.get(), &width, &height), 1);
  EXPECT_EQ(width, 200);
  EXPECT_EQ(height, 200);
  // The effect returns a pointer to a rectangle of its own, so the dispatcher gets the address of
  // a pointer and not a structure to fill.
  ERect* rect = nullptr;
  ASSERT_EQ(dispatch(effEditGetRect, 0, &rect), 1);
  ASSERT_NE(rect, nullptr);
  EXPECT_EQ(rect->top, 0);
  EXPECT_EQ(rect->left, 0);
  EXPECT_EQ(rect->bottom, 200);
  EXPECT_EQ(rect->right, 200);
}

TEST_F(Editor, NothingReachesTheRuntimeWhileClosed) {
  EXPECT_EQ(Trell_InvalidateEditor(shell.get()), 0);  // no editor yet
  ASSERT_EQ(Trell_CreateEditor(shell.get(), 200, 200), 1);
  // The editor exists now but has no window, which still counts as nothing to repaint.
  EXPECT_EQ(Trell_InvalidateEditor(shell.get()), 0);
  EXPECT_EQ(Trell_InvalidateEditor(nullptr), 0);
  dispatch(effEditIdle);
  dispatch(effEditClose);  // closing what was never opened
  dispatch(effEditIdle);
  EXPECT_EQ(recorded.idles, 0);
  EXPECT_EQ(recorded.draws, 0);
  EXPECT_EQ(editor()->getFrame(), nullptr);
  // The view belongs to an open editor; creating the editor alone does not make one.
  EXPECT_EQ(editor()->view, nullptr);
}

TEST_F(Editor, ViewPaintHoldsTheContextOnlyForOnDraw) {
  // The view is painted directly into a bitmap, so this test needs neither a frame nor a display.
  CTrellView view(CRect(0, 0, 200, 200), shell.get());
  auto* canvas = new VSTGUI::CBitmap(200, 200);
  {
    // The inner block ends the context before the canvas is read.
    VSTGUI::CDrawContext context(canvas);
    view.draw(&context);
    EXPECT_EQ(recorded.contextDuringDraw, &context);
  }
  // A pointer left here would refer to a context that no longer exists, and a drawing call outside
  // a paint would use it.
  EXPECT_EQ(shell->drawContext, nullptr);
  EXPECT_EQ(recorded.width, 200.0);
  EXPECT_EQ(recorded.height, 200.0);
  // The last pixel of a 200 by 200 canvas, so the fill reached the far corner.
  EXPECT_EQ(canvas->getPixel(199, 199), (VSTGUI::CColor{0, 0, 255, 255}));

  // Without OnDraw nothing is drawn and the context is never set.
  shell->callbacks.OnDraw = nullptr;
  // Wiped to transparent, so that blue from the first paint cannot pass for a new one.
  canvas->fill(VSTGUI::CColor{0, 0, 0, 0});
  {
    VSTGUI::CDrawContext context(canvas);
    view.draw(&context);
  }
  EXPECT_EQ(shell->drawContext, nullptr);
  // Still the one paint from before the handler was removed.
  EXPECT_EQ(recorded.draws, 1);
  EXPECT_EQ(canvas->getPixel(5, 5), (VSTGUI::CColor{0, 0, 0, 0}));
  // Bitmaps are reference counted; this gives up the reference that came with new.
  canvas->forget();
}

TEST_F(Editor, ViewPassesMouseBitsUnchangedAndAlwaysTakesTheEvent) {
  CTrellView view(CRect(0, 0, 200, 200), shell.get());
  // The negative coordinate lies outside the view and must arrive as it is, neither clipped nor
  // dropped.
  CPoint where(12.0, -3.0);
  const long leftWithShift = VSTGUI::kLButton | VSTGUI::kShift;
  EXPECT_EQ(view.onMouseDown(where, leftWithShift), VSTGUI::kMouseEventHandled);
  // The kit's own bits: 2 for the left button plus 16 for shift.
  EXPECT_EQ(recorded.downButtons, 18);
  EXPECT_EQ(recorded.x, 12.0);
  EXPECT_EQ(recorded.y, -3.0);
  // Bits 1 to 10 all set, so a mask or conversion on the way would show up as a missing bit.
  const long everything = 0x7FE;
  EXPECT_EQ(view.onMouseMoved(where, everything), VSTGUI::kMouseEventHandled);
  EXPECT_EQ(recorded.moveButtons, 0x7FE);
  EXPECT_EQ(view.onMouseUp(where, leftWithShift), VSTGUI::kMouseEventHandled);
  EXPECT_EQ(recorded.upButtons, 18);

  // The structure's order is character, virtual key, modifier, while the handler takes the
  // modifier before the virtual key. Three different values reveal a mix-up.
  VstKeyCode key{'q', VKEY_ESCAPE, MODIFIER_CONTROL};
  EXPECT_EQ(view.onKeyDown(key), 1);
  EXPECT_EQ(recorded.keyCharacter, 'q');
  EXPECT_EQ(recorded.keyModifier, MODIFIER_CONTROL);
  EXPECT_EQ(recorded.keyVirtual, VKEY_ESCAPE);

  // Empty entries swallow the events all the same.
  shell->callbacks = TrellCallbacks{};
  EXPECT_EQ(view.onMouseDown(where, leftWithShift), VSTGUI::kMouseEventHandled);
  EXPECT_EQ(view.onMouseUp(where, leftWithShift), VSTGUI::kMouseEventHandled);
  EXPECT_EQ(view.onMouseMoved(where, 0), VSTGUI::kMouseEventHandled);
  EXPECT_EQ(view.onKeyDown(key), 1);
  EXPECT_EQ(view.onKeyUp(key), 1);
  // Only the press made before the table was emptied was counted.
  EXPECT_EQ(recorded.downs, 1);
}

#ifndef _WIN32
// Points DISPLAY at a server that does not exist for the test's span.
class NoDisplay {
 public:
  NoDisplay() {
    // The value is copied before setenv can invalidate it. hadOne tells a variable that was unset
    // from one that was empty.
    if (const char* current = std::getenv("DISPLAY")) saved = current, hadOne = true;
    setenv("DISPLAY", ":9876", 1);
  }
  // Being a destructor, this also runs when a failed ASSERT leaves the test early.
  ~NoDisplay() {
    if (hadOne) {
      setenv("DISPLAY", saved.c_str(), 1);
    } else {
      unsetenv("DISPLAY");
    }
  }

 private:
  std::string saved;
  bool hadOne = false;
};

TEST_F(Editor, WithoutADisplayOpenFailsAndLeavesNoFrame) {
  ASSERT_EQ(Trell_CreateEditor(shell.get(), 200, 200), 1);
  NoDisplay noDisplay;
  // The parent is not null, because a null one is refused even where a display exists.
  EXPECT_EQ(dispatch(effEditOpen, 0, reinterpret_cast<void*>(0x400001)), 0);
  EXPECT_EQ(editor()->getFrame(), nullptr);
  EXPECT_EQ(editor()->view, nullptr);
  EXPECT_FALSE(editor()->isOpen());
  EXPECT_EQ(Trell_InvalidateEditor(shell.get()), 0);
  // The failed open must count as closed, so this idle call must not reach the handler.
  dispatch(effEditIdle);
  EXPECT_EQ(recorded.idles, 0);
}
#else
// Nothing else in this program touches OLE, so its state on this thread is
// the editor's doing.
TEST_F(Editor, TheEditorHoldsOleOnItsThreadWhileItLives) {
  ASSERT_EQ(Trell_CreateEditor(shell.get(), 200, 200), 1);
  const HRESULT whileThere = OleInitialize(nullptr);
  EXPECT_EQ(whileThere, S_FALSE);  // already initialised: by the editor
  // S_FALSE is a success too and adds to the thread's count, so it needs its own OleUninitialize.
  // Without it the check after the shell is gone would find OLE still held by the test.
  if (SUCCEEDED(whileThere)) OleUninitialize();
  shell.reset();
  const HRESULT afterwards = OleInitialize(nullptr);
  EXPECT_EQ(afterwards, S_OK);  // the editor's uninitialise balanced its own
  if (SUCCEEDED(afterwards)) OleUninitialize();
}

// Where the host's thread already has COM in another mode, OLE refuses the
// editor, which then leaves the host's COM alone when it goes.
TEST_F(Editor, AnEditorThatOleRefusedUninitialisesNothing) {
  // OLE needs a single-threaded apartment, so the editor's own initialisation fails on this
  // thread.
  ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
  // The editor is created all the same; the refusal only decides what it may undo later.
  ASSERT_EQ(Trell_CreateEditor(shell.get(), 200, 200), 1);
  shell.reset();
  // S_FALSE shows that COM is still initialised. Had the editor taken away the host's
  // initialisation, this would return S_OK.
  EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_FALSE);  // still the host's
  // Two calls, one for each CoInitializeEx that succeeded above.
  CoUninitialize();
  CoUninitialize();
}
#endif

// The editor open in a host window: on the X server (skipped without one), or
// on Windows a host window of the test's own.
class EditorWindow : public Editor {
 protected:
  void SetUp() override {
    if (!trelltest::HaveDisplay()) GTEST_SKIP() << "no X display";
    // Runs only with a display. After a skip both shell and host are still null, which the resets
    // in TearDown allow.
    Editor::SetUp();
    ASSERT_EQ(Trell_CreateEditor(shell.get(), 200, 200), 1);
    host = std::make_unique<trelltest::HostSession>(200, 200);
    ASSERT_TRUE(host->ok()) << host->problem();
  }
  // The editor closes before its host window goes, as hosts do.
  void TearDown() override {
    shell.reset();
    host.reset();
  }
  void idle() { dispatch(effEditIdle); }
  // Returns false when the condition never comes true, so callers assert the result before they
  // read the record.
  bool idleUntil(const std::function<bool()>& done) {
    return trelltest::IdleUntil([this] { idle(); }, done);
  }
  bool open() { return dispatch(effEditOpen, 0, host->parent()) == 1; }

  // A member of the derived class is destroyed before the base's shell, which would take the host
  // window away first. TearDown therefore resets both by hand in the right order.
  std::unique_ptr<trelltest::HostSession> host;
};

// A parent that does not exist: on X an id no client holds, on Windows a
// window already destroyed.
void* ParentThatDoesNotExist() {
#ifdef _WIN32
  // The handle named a real window a moment ago and is stale when returned. It is null only if the
  // window could not be made, which the caller checks.
  HWND gone = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  if (gone != nullptr) DestroyWindow(gone);
  return gone;
#else
  return reinterpret_cast<void*>(0x1FFFFFF);
#endif
}

TEST_F(EditorWindow, OpenMakesAChildWindowThatPaintsAndRepaintsOnRequest) {
  ASSERT_TRUE(open());
  EXPECT_EQ(host->childCount(), 1);
  EXPECT_TRUE(editor()->isOpen());
  ASSERT_NE(editor()->view, nullptr);
  EXPECT_EQ(editor()->view->shell, shell.get());
  // Opening alone is not taken as a paint; the editor is idled until the handler has drawn.
  ASSERT_TRUE(idleUntil([] { return recorded.draws > 0; }));
  EXPECT_GT(recorded.idles, 0);
  EXPECT_EQ(recorded.width, 200.0);

  std::vector<uint32_t> pixels;
  ASSERT_TRUE(host->capture(&pixels));
  ASSERT_EQ(pixels.size(), 200u * 200u);
  EXPECT_EQ(pixels[0], 0xFF0000FFu);
  // Index 39999, the last of 40000 pixels, so the paint fills the window from corner to corner.
  EXPECT_EQ(pixels[199 * 200 + 199], 0xFF0000FFu);

  // Invalidating only asks for a repaint. The count is taken first, and the paint itself is
  // awaited through idle calls.
  const int before = recorded.draws;
  ASSERT_EQ(Trell_InvalidateEditor(shell.get()), 1);
  EXPECT_TRUE(idleUntil([before] { return recorded.draws > before; }));
}

TEST_F(EditorWindow, OpenCloseAndOpenAgainMakesAFreshFrame) {
  ASSERT_TRUE(open());
  ASSERT_TRUE(idleUntil([] { return recorded.draws > 0; }));
  dispatch(effEditClose);
  EXPECT_EQ(editor()->getFrame(), nullptr);
  EXPECT_EQ(editor()->view, nullptr);
  EXPECT_EQ(host->childCount(), 0);
  EXPECT_EQ(Trell_InvalidateEditor(shell.get()), 0);
  // Compared with the count from before, since idle calls while the editor was open have already
  // been recorded.
  const int idlesWhileClosed = recorded.idles;
  idle();
  EXPECT_EQ(recorded.idles, idlesWhileClosed);

  ASSERT_TRUE(open());
  EXPECT_EQ(host->childCount(), 1);
  ASSERT_NE(editor()->view, nullptr);
  EXPECT_EQ(editor()->view->shell, shell.get());
  EXPECT_EQ(editor()->view->rect.right, 200.0);
  EXPECT_EQ(editor()->view->rect.bottom, 200.0);
  // No invalidate call follows, so a new window has to paint on its own account.
  const int before = recorded.draws;
  EXPECT_TRUE(idleUntil([before] { return recorded.draws > before; }));

  // Opening again without a close replaces the frame instead of adding one.
  ASSERT_TRUE(open());
  EXPECT_EQ(host->childCount(), 1);
}

TEST_F(EditorWindow, ParentsThatDoNotExistAreRefused) {
  EXPECT_EQ(dispatch(effEditOpen, 0, nullptr), 0);
  void* gone = ParentThatDoesNotExist();
  ASSERT_NE(gone, nullptr);
  // On X the error is caught, not handed to the process.
  EXPECT_EQ(dispatch(effEditOpen, 0, gone), 0);
  EXPECT_EQ(editor()->getFrame(), nullptr);
  EXPECT_EQ(editor()->view, nullptr);
  // A refused parent must leave no half-open state that would block a valid one.
  ASSERT_TRUE(open());  // and the editor still works afterwards
}

TEST_F(EditorWindow, HostWindowGoneBeforeCloseHarmsNothing) {
  ASSERT_TRUE(open());
  ASSERT_TRUE(idleUntil([] { return recorded.draws > 0; }));
  // Destroying a window takes its children along, so the editor's window vanishes without a close
  // from the host.
  host->destroyWindow();
#ifdef _WIN32
  EXPECT_FALSE(editor()->getFrame()->isOpen());  // the frame's window went with it
#endif
  idle();
  // Still answers 1, because the editor counts as open until it is told to close, even with its
  // window gone.
  ASSERT_EQ(Trell_InvalidateEditor(shell.get()), 1);
  idle();
  // Closing has to cope with a window that no longer exists and still drop the frame.
  dispatch(effEditClose);
  EXPECT_EQ(editor()->getFrame(), nullptr);
}

TEST_F(EditorWindow, DestroyingTheShellWhileOpenClosesTheWindow) {
  ASSERT_TRUE(open());
  ASSERT_EQ(host->childCount(), 1);
  // No close is sent first: destroying the shell has to remove the editor's window by itself.
  shell.reset();
  EXPECT_EQ(host->childCount(), 0);
}

TEST_F(EditorWindow, MouseInTheWindowReachesTheHandlersWithTheKitsBits) {
  ASSERT_TRUE(open());
  ASSERT_TRUE(idleUntil([] { return recorded.draws > 0; }));
  host->moveTo(50, 60);
  host->shift(true);
  host->button(1, true);
  ASSERT_TRUE(idleUntil([] { return recorded.downs == 1; }));
  EXPECT_EQ(recorded.downButtons, VSTGUI::kLButton | VSTGUI::kShift);
  EXPECT_EQ(recorded.x, 50.0);
  EXPECT_EQ(recorded.y, 60.0);
  host->shift(false);
  // The window is 200 wide. While the button is held the move still arrives, and its x of 250 is
  // not cut back to the edge.
  host->moveTo(250, 70);  // dragged beyond the window: still ours
  ASSERT_TRUE(idleUntil([] { return recorded.x == 250.0; }));
  // Shift was let go after the press, so a move carries the current state and not the press's
  // bits.
  EXPECT_EQ(recorded.moveButtons, VSTGUI::kLButton);
  host->button(1, false);
  ASSERT_TRUE(idleUntil([] { return recorded.ups == 1; }));
  // A release names the button that went up, although it is no longer down.
  EXPECT_EQ(recorded.upButtons, VSTGUI::kLButton);
}

#ifndef _WIN32
TEST_F(EditorWindow, OpenAndCloseLeakNoConnections) {
  ASSERT_TRUE(open());
  dispatch(effEditClose);
  // Counted after one full round, so that descriptors opened once and then kept are not taken for
  // a leak.
  const int descriptors = trelltest::OpenDescriptorCount();
  // One descriptor lost per round would add up to 20, which the equality below cannot miss.
  for (int i = 0; i < 20; ++i) {
    ASSERT_TRUE(open());
    idle();
    dispatch(effEditClose);
  }
  EXPECT_EQ(trelltest::OpenDescriptorCount(), descriptors);
  EXPECT_EQ(host->childCount(), 0);
}

TEST_F(EditorWindow, ASecondQuickPressOfTheSameButtonIsADoubleClick) {
  ASSERT_TRUE(open());
  ASSERT_TRUE(idleUntil([] { return recorded.draws > 0; }));
  host->moveTo(52, 60);
  host->button(3, true);
  host->button(3, false);
  host->button(3, true);
  host->button(3, false);
  // Waits for both pairs, because downButtons holds only the latest press and after the first it
  // would lack the double-click bit.
  ASSERT_TRUE(idleUntil([] { return recorded.downs == 2 && recorded.ups == 2; }));
  EXPECT_EQ(recorded.downButtons, VSTGUI::kRButton | VSTGUI::kDoubleClick);
}

#else  // Windows

// Whether this program's module has a window class of that name.
bool ClassRegistered(const std::string& name) {
  WNDCLASSEXA info = {};
  // Windows expects the structure's size to be filled in before the call.
  info.cbSize = sizeof(info);
  return GetClassInfoExA(GetModuleHandleA(nullptr), name.c_str(), &info) != 0;
}

std::string ClassNameOf(HWND window) {
  char name[256] = {};
  // A failed call gives an empty name, which the caller can test for.
  return GetClassNameA(window, name, sizeof(name)) > 0 ? name : "";
}

TEST_F(EditorWindow, TheFrameIsAVisibleChildWindowOfTheEditorsSize) {
  ASSERT_TRUE(open());
  ASSERT_EQ(host->childCount(), 1);
  HWND child = host->child();
  EXPECT_EQ(editor()->getFrame()->getWindowId(), reinterpret_cast<uintptr_t>(child));
  // Masked to the two bits of interest, as a window may carry other style bits.
  EXPECT_EQ(GetWindowLongPtrA(child, GWL_STYLE) & (WS_CHILD | WS_VISIBLE), WS_CHILD | WS_VISIBLE);
  // The system turns a quick second press into a double click only there.
  EXPECT_NE(GetClassLongPtrA(child, GCL_STYLE) & CS_DBLCLKS, 0u);
  RECT area = {};
  GetClientRect(child, &area);
  // A client area starts at 0, 0, so right and bottom are its width and height.
  EXPECT_EQ(area.right, 200);
  EXPECT_EQ(area.bottom, 200);
}

TEST_F(EditorWindow, TheWindowClassLivesWhileAFrameUsesIt) {
  ASSERT_TRUE(open());
  // Read while the child exists; after the close there is no window left to ask.
  const std::string name = ClassNameOf(host->child());
  ASSERT_FALSE(name.empty());
  EXPECT_TRUE(ClassRegistered(name));
  dispatch(effEditClose);
  // Gone with the last frame, so that a later copy of the module can register it anew.
  EXPECT_FALSE(ClassRegistered(name));
  // Each round registers the class again and releases it, so a count that drifts would leave the
  // class behind at the end.
  for (int i = 0; i < 20; ++i) {
    ASSERT_TRUE(open());
    idle();
    dispatch(effEditClose);
  }
  EXPECT_EQ(host->childCount(), 0);
  EXPECT_FALSE(ClassRegistered(name));
}

TEST_F(EditorWindow, APressCapturesTheMouseUntilTheRelease) {
  ASSERT_TRUE(open());
  ASSERT_TRUE(idleUntil([] { return recorded.draws > 0; }));
  host->moveTo(50, 60);
  host->button(1, true);
  ASSERT_TRUE(idleUntil([] { return recorded.downs == 1; }));
  EXPECT_EQ(GetCapture(), host->child());  // moves and the release come here wherever they are
  host->button(1, false);
  ASSERT_TRUE(idleUntil([] { return recorded.ups == 1; }));
  // Capture kept after the release would go on drawing the mouse input meant for the thread's
  // other windows.
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(EditorWindow, AltAndDoubleClickMessagesReachTheHandlers) {
  ASSERT_TRUE(open());
  ASSERT_TRUE(idleUntil([] { return recorded.draws > 0; }));
  // Alt is the thread's key state, not part of the message.
  host->alt(true);
  host->moveTo(10, 20);
  host->button(2, true);
  ASSERT_TRUE(idleUntil([] { return recorded.downs == 1; }));
  EXPECT_EQ(recorded.downButtons, VSTGUI::kMButton | VSTGUI::kAlt);
  host->button(2, false);
  host->alt(false);
  // Alt is up by the time the release is handled, so upButtons holds the middle button alone.
  ASSERT_TRUE(idleUntil([] { return recorded.ups == 1; }));
  EXPECT_EQ(recorded.upButtons, VSTGUI::kMButton);

  // A quick second press arrives as a double-click message.
  HWND child = host->child();
  // Posted straight to the child, with x 52 in the low word and y 60 in the high word of the last
  // argument.
  PostMessageA(child, WM_RBUTTONDBLCLK, MK_RBUTTON, MAKELPARAM(52, 60));
  PostMessageA(child, WM_RBUTTONUP, 0, MAKELPARAM(52, 60));
  // Both counts include the middle button's press and release from above.
  ASSERT_TRUE(idleUntil([] { return recorded.downs == 2 && recorded.ups == 2; }));
  EXPECT_EQ(recorded.downButtons, VSTGUI::kRButton | VSTGUI::kDoubleClick);
  EXPECT_EQ(recorded.x, 52.0);
}

TEST_F(EditorWindow, KeysReachTheHandlers) {
  ASSERT_TRUE(open());
  // Escape has no character, so it must arrive as a virtual key with the character left at 0.
  PostMessageA(host->child(), WM_KEYDOWN, VK_ESCAPE, 1);
  ASSERT_TRUE(idleUntil([] { return recorded.keyVirtual != 0; }));
  EXPECT_EQ(recorded.keyVirtual, VKEY_ESCAPE);
  EXPECT_EQ(recorded.keyCharacter, 0);
  // Windows names letter keys by their capital. Without shift the handler must get the small
  // letter, and the virtual key goes back to 0.
  PostMessageA(host->child(), WM_KEYDOWN, 'Q', 1);
  ASSERT_TRUE(idleUntil([] { return recorded.keyCharacter != 0; }));
  EXPECT_EQ(recorded.keyCharacter, 'q');
  EXPECT_EQ(recorded.keyVirtual, 0);
}

TEST_F(EditorWindow, TwoEditorsOpenSideBySideEachKeepTheirOwn) {
  // Both shells share the handlers and so the one record; pressedShell and drawnShell tell them
  // apart.
  auto other = std::make_unique<CTrell>(nullptr, callbacks, &Host, 1, 0);
  ASSERT_EQ(Trell_CreateEditor(other.get(), 200, 200), 1);
  trelltest::HostWindow otherHost(200, 200, 260, 40);
  ASSERT_TRUE(otherHost.ok());
  AEffect* otherEffect = Trell_GetAEffect(other.get());
  ASSERT_TRUE(open());
  ASSERT_EQ(otherEffect->dispatcher(otherEffect, effEditOpen, 0, 0, otherHost.parent(), 0.0f), 1);
  const std::string name = ClassNameOf(host->child());
  // The two frames share one window class, so it must outlive whichever closes first.
  EXPECT_EQ(ClassNameOf(otherHost.child()), name);

  otherHost.moveTo(7, 8);
  otherHost.button(1, true);
  // Only the fixture's editor is idled, yet the press meant for the other must reach the other's
  // shell.
  ASSERT_TRUE(idleUntil([] { return recorded.downs == 1; }));
  EXPECT_EQ(recorded.pressedShell, other.get());
  otherHost.button(1, false);

  // Closing one leaves the other's window, class and paints alone.
  dispatch(effEditClose);
  EXPECT_TRUE(ClassRegistered(name));
  ASSERT_EQ(otherHost.childCount(), 1);
  // Cleared so that the next value can only come from a paint after the first editor closed.
  recorded.drawnShell = nullptr;
  ASSERT_EQ(Trell_InvalidateEditor(other.get()), 1);
  ASSERT_TRUE(idleUntil([] { return recorded.drawnShell != nullptr; }));
  EXPECT_EQ(recorded.drawnShell, other.get());
  std::vector<uint32_t> pixels;
  ASSERT_TRUE(otherHost.capture(&pixels));
  EXPECT_EQ(pixels[100 * 200 + 100], 0xFF0000FFu);
  // The last frame goes here and the class with it. The explicit reset also closes this editor
  // before otherHost, which would otherwise be destroyed first.
  other.reset();
  EXPECT_FALSE(ClassRegistered(name));
}
#endif

}  // namespace
