/*
 * Holds a WebKit view to its page: no context menu, no new windows, and each navigation put to
 * navigation_allowed(). That rule gets the address, the kind of navigation and whether a load has
 * been committed yet, a flag kept per view that the load handler sets and the policy handler
 * reads. guard_view() has to run before the first load, or that load goes unjudged.
 */
#include "platform/view_guards.h"


namespace vexa_pdf_reader::platform {
namespace {

NavigationKind kind_of(WebKitNavigationAction* action) {
  switch (webkit_navigation_action_get_navigation_type(action)) {
    case WEBKIT_NAVIGATION_TYPE_RELOAD:
      return NavigationKind::Reload;
    case WEBKIT_NAVIGATION_TYPE_BACK_FORWARD:
      return NavigationKind::BackForward;
    case WEBKIT_NAVIGATION_TYPE_LINK_CLICKED:
      return NavigationKind::Link;
    case WEBKIT_NAVIGATION_TYPE_FORM_SUBMITTED:
    case WEBKIT_NAVIGATION_TYPE_FORM_RESUBMITTED:
      return NavigationKind::Form;
    // What remains, such as a load the program itself starts, counts as Load.
    default:
      return NavigationKind::Load;
  }
}

// Lives as long as the view, as data of the view's signals.
struct ViewGuard {
  bool page_shown = false;
};

}  // namespace

void guard_view(WebKitWebView* view) {
  auto* guard = new ViewGuard;
  // The view owns the guard and deletes it when finalized, so the handlers' data pointer stays
  // valid for as long as the view can emit signals.
  g_object_set_data_full(G_OBJECT(view), "vexa-view-guard", guard,
                         [](gpointer data) { delete static_cast<ViewGuard*>(data); });

  g_signal_connect(view, "context-menu",
                   G_CALLBACK(+[](WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult*, gpointer)
                                  -> gboolean { return TRUE; }),
                   nullptr);
  g_signal_connect(view, "decide-policy",
                   G_CALLBACK(+[](WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                  gpointer data) -> gboolean {
                     if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
                       webkit_policy_decision_ignore(decision);
                       return TRUE;
                     }
                     // FALSE leaves a response decision to WebKit's default handling.
                     if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
                     WebKitNavigationAction* action =
                         webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
                     const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
                     // A missing address is refused like a forbidden one.
                     if (uri && navigation_allowed(uri, kind_of(action), static_cast<ViewGuard*>(data)->page_shown)) {
                       return FALSE;
                     }
                     webkit_policy_decision_ignore(decision);
                     return TRUE;
                   }),
                   guard);
  g_signal_connect(view, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer data) {
                     // A commit follows the policy decision of its own load, so the first load is
                     // judged with page_shown false and those after the commit with true.
                     if (event == WEBKIT_LOAD_COMMITTED) static_cast<ViewGuard*>(data)->page_shown = true;
                   }),
                   guard);
}

}  // namespace vexa_pdf_reader::platform
