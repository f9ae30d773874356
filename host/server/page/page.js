// The search page: signs in, runs searches through the notebook's HTTP API and shows the
// session's hits a page at a time. No framework and nothing fetched from elsewhere: the page's
// three files are all there is. The access token lives in this tab's sessionStorage only and
// travels in the Authorization header, never in a URL.
"use strict";

(() => {
    const kApi = "api/v1/";
    const kPageSize = 25;
    const kStoreKey = "qvsearch.signIn";
    const kTextComparisons = ["contains", "is", "starts with", "ends with"];
    const kDateComparisons = [["is", "on"], ["is before", "before"], ["is after", "after"]];
    // The criteria of the form: the API's field name, the legend, text or date.
    const kCriteria = [
        ["name", "Name", "text"], ["owner", "Owner", "text"], ["created", "Created", "date"],
        ["modified", "Modified", "date"], ["state", "State", "text"], ["type", "Type", "text"],
    ];
    // The hit list's columns: the API's sort name, the heading, and the member of a hit.
    const kColumns = [
        ["name", "Name", "name"], ["type", "Type", "type"], ["status", "State", "status"],
        ["owner", "Owner", "owner"], ["created", "Created", "created"],
        ["modified", "Modified", "modified"], ["key", "Key", "collectionKey"],
    ];
    const kSectionColumn = ["section", "Section", "section"];

    const $ = (id) => document.getElementById(id);

    // What this tab knows: the sign-in (from sessionStorage), the notebook session's key, and
    // where the list stands. cursors[i] is the "after" cursor that reads page i (null: page 0).
    const state = {
        signIn: null,
        sessionKey: null,
        sort: "name",
        order: "asc",
        cursors: [null],
        page: 0,
        next: null,
        total: 0,
        listings: 0,  // listings asked for; only the latest one is shown
        busy: 0,      // actions under way
    };

    class ApiError extends Error {
        constructor(status, number, source, description) {
            super(description);
            this.status = status;
            this.number = number;
            this.source = source;
        }
    }

    function AuthorizationHeader() {
        return "Bearer " + state.signIn.token;
    }

    // The error a failed response carries, or one made from its status when its body holds none.
    async function ErrorOf(response) {
        try {
            const body = await response.json();
            if (body && body.error) {
                return new ApiError(response.status, body.error.number, body.error.source,
                                    body.error.description);
            }
        } catch (ignored) {
            // Not JSON: described by its status below.
        }
        return new ApiError(response.status, response.status, "HTTP",
                            response.statusText || "the server answered " + response.status);
    }

    async function Fetch(method, path, body) {
        const init = {method, headers: {"Authorization": AuthorizationHeader()}};
        if (body !== undefined) {
            init.headers["Content-Type"] = "application/json";
            init.body = JSON.stringify(body);
        }
        let response;
        try {
            response = await fetch(kApi + path, init);
        } catch (failure) {
            throw new ApiError(0, 0, "network", "the server cannot be reached (" + failure.message +
                               ")");
        }
        if (!response.ok) throw await ErrorOf(response);
        return response;
    }

    async function Call(method, path, body) {
        return (await Fetch(method, path, body)).json();
    }

    function ShowError(error) {
        const box = $("error");
        box.replaceChildren();
        const title = document.createElement("strong");
        title.textContent = "Sorry, " + (error.message || "something went wrong");
        box.append(title);
        // What the user typed is checked by the page itself; only the server's errors have a
        // number and a source worth quoting to whoever looks after the notebook.
        if (error instanceof ApiError) {
            const details = document.createElement("span");
            details.className = "details";
            details.textContent = "Error " + error.number + " from " + error.source;
            box.append(" ", details);
        }
        box.hidden = false;
        if (error instanceof ApiError && error.status === 401) SignedOut();
    }

    function ClearError() {
        $("error").hidden = true;
        $("error").replaceChildren();
    }

    // Runs an action of the user's: clears the last error, shows the new one, and keeps the
    // control that started it disabled meanwhile so a double click does not run it twice.
    async function Act(control, action) {
        ClearError();
        if (control) control.disabled = true;
        state.busy += 1;
        document.body.setAttribute("aria-busy", "true");
        try {
            await action();
        } catch (error) {
            ShowError(error);
        } finally {
            state.busy -= 1;
            if (!state.busy) document.body.removeAttribute("aria-busy");
            if (control) control.disabled = false;
            UpdatePager();
        }
    }

    // ---- signing in -----------------------------------------------------------------------

    function SignedOut() {
        sessionStorage.removeItem(kStoreKey);
        state.signIn = null;
        state.sessionKey = null;
        $("who").hidden = true;
        $("search").hidden = true;
        $("results").hidden = true;
        $("sign-in").hidden = false;
    }

    async function SignIn(signIn) {
        state.signIn = signIn;
        const me = await Call("GET", "me");
        const session = await Call("POST", "sessions", {name: signIn.session});
        state.sessionKey = session.key;
        sessionStorage.setItem(kStoreKey, JSON.stringify(signIn));
        $("who-text").textContent = "Signed in as " + me.login + ", session " + session.name;
        $("who").hidden = false;
        $("sign-in").hidden = true;
        $("search").hidden = false;
        $("token").value = "";
        await LoadSearches();
        // A resumed session still holds the hits of its last search: show them.
        await LoadPage(0);
        $("results").hidden = state.total === 0;
    }

    async function LoadSearches() {
        const searches = await Call("GET", "searches");
        const select = $("stored");
        select.replaceChildren();
        for (const search of searches) {
            const option = document.createElement("option");
            option.value = search.key;
            option.dataset.level = search.level || "collection";
            option.textContent = search.title +
                (search.level === "section" ? " (finds sections)" : "");
            select.append(option);
        }
        if (!searches.length) {
            const option = document.createElement("option");
            option.value = "";
            option.textContent = "(the notebook has no stored searches)";
            select.append(option);
        }
    }

    // ---- the search form ------------------------------------------------------------------

    function Source() {
        return document.querySelector("input[name=source]:checked").value;
    }

    function ShowSourcePart() {
        const source = Source();
        $("stored-part").hidden = source !== "stored";
        $("query-part").hidden = source !== "query";
        $("criteria-part").hidden = source !== "criteria";
        // A stored search knows its own level.
        $("level-field").hidden = source === "stored";
    }

    // A fieldset of a criterion: its comparison and its value, each with a label that a screen
    // reader reads ("Owner comparison", "Owner").
    function CriterionFieldset(field, legendText, kind) {
        const fieldset = document.createElement("fieldset");
        fieldset.className = "criterion";
        const legend = document.createElement("legend");
        legend.textContent = legendText;
        fieldset.append(legend);
        const control = (tag, id, labelText) => {
            const label = document.createElement("label");
            label.htmlFor = id;
            label.className = "sr";
            label.textContent = labelText;
            const element = document.createElement(tag);
            element.id = id;
            fieldset.append(label, element);
            return element;
        };
        const comparison = control("select", field + "-comparison", legendText + " comparison");
        const words = kind === "date" ? kDateComparisons : kTextComparisons.map((w) => [w, w]);
        for (const [word, text] of words) comparison.append(new Option(text, word));
        const value = control("input", field + "-value",
                              kind === "date" ? legendText + " on day" : legendText);
        if (kind === "date") value.type = "date";
        return fieldset;
    }

    function BuildCriteria() {
        const box = $("criteria");
        for (const [field, legend, kind] of kCriteria) {
            box.append(CriterionFieldset(field, legend, kind));
        }
        // A state is looked up as of a day: the part of the state criterion only.
        const stateSet = $("state-value").parentElement;
        const asOf = document.createElement("label");
        asOf.htmlFor = "state-as-of";
        asOf.textContent = "as of";
        const day = document.createElement("input");
        day.type = "date";
        day.id = "state-as-of";
        day.setAttribute("aria-describedby", "as-of-hint");
        const hint = document.createElement("p");
        hint.id = "as-of-hint";
        hint.className = "hint";
        hint.textContent = "The state the collection had at the end of that day; empty for " +
            "its state now.";
        stateSet.append(asOf, day, hint);
    }

    // The criteria the user filled in: a criterion whose value is empty is switched off.
    function Criteria() {
        const section = {};
        for (const field of ["name", "owner", "type"]) {
            const value = $(field + "-value").value.trim();
            if (value) section[field] = {comparison: $(field + "-comparison").value, value};
        }
        for (const field of ["created", "modified"]) {
            const day = $(field + "-value").value;
            if (day) section[field] = {comparison: $(field + "-comparison").value, day};
        }
        const stateName = $("state-value").value.trim();
        if (stateName) {
            section.state = {comparison: $("state-comparison").value, value: stateName};
            if ($("state-as-of").value) section.state.asOf = $("state-as-of").value;
        }
        if ($("unannotated").checked) section.unannotated = true;
        if (!Object.keys(section).length) {
            throw new Error("fill in at least one criterion");
        }
        return {sections: [section]};
    }

    function SearchBody() {
        const join = $("join").value;
        const level = $("level").value;
        switch (Source()) {
            case "stored":
                if (!$("stored").value) throw new Error("choose a stored search");
                return {search: Number($("stored").value), join};
            case "query": {
                const query = $("query").value.trim();
                if (!query) throw new Error("type a query");
                return {query, level, join};
            }
            default:
                return {
                    criteria: Criteria(), level, join,
                    timeZone: Intl.DateTimeFormat().resolvedOptions().timeZone,
                };
        }
    }

    async function RunSearch() {
        const body = SearchBody();
        state.listings += 1;  // what is listed now is of the hits before this search
        const result = await Call("POST", "sessions/" + state.sessionKey + "/search", body);
        state.total = result.count;
        $("saved").textContent = "";
        $("results").hidden = false;
        await LoadPage(0);
    }

    // ---- the hit list ---------------------------------------------------------------------

    function HitsQuery(extra) {
        const query = new URLSearchParams({sort: state.sort, order: state.order, ...extra});
        return query.toString();
    }

    // Shows page of the session's hits. A listing that a newer one (a search, a sort) has
    // overtaken while it travelled is dropped, so the list never shows older hits than the count.
    async function LoadPage(page) {
        const listing = ++state.listings;
        const cursor = page === 0 ? null : state.cursors[page];
        const extra = {limit: String(kPageSize)};
        if (cursor) extra.after = cursor;
        const result = await Call("GET", "sessions/" + state.sessionKey + "/hits?" +
                                  HitsQuery(extra));
        if (listing !== state.listings) return;
        if (page === 0) state.cursors = [null];
        state.page = page;
        state.total = result.total;
        state.next = result.next || null;
        state.cursors.length = page + 1;
        if (state.next) state.cursors.push(state.next);
        ShowHits(result.hits);
    }

    function CountText(total) {
        const number = total.toLocaleString();
        return total === 1 ? "1 hit" : number + " hits";
    }

    function ShowHits(hits) {
        $("count").textContent = CountText(state.total) + " in session " + state.signIn.session;
        const withSection = hits.some((hit) => hit.sectionKey !== undefined);
        // A section is named beside its collection, where the eye reads the hit.
        const columns = withSection ? [kColumns[0], kSectionColumn, ...kColumns.slice(1)]
            : kColumns;
        ShowHeader(columns);
        const body = $("hits").tBodies[0];
        body.replaceChildren();
        for (const hit of hits) {
            const row = body.insertRow();
            for (const [, heading, member] of columns) {
                const cell = row.insertCell();
                cell.textContent = CellText(hit[member]);
                cell.dataset.label = heading;
            }
        }
        if (!hits.length) {
            const cell = body.insertRow().insertCell();
            cell.colSpan = columns.length;
            cell.className = "empty";
            cell.textContent = "No hits. Try other criteria, or replace instead of refining.";
        }
        const first = state.page * kPageSize + (hits.length ? 1 : 0);
        const last = state.page * kPageSize + hits.length;
        $("page-text").textContent = hits.length
            ? "Hits " + first.toLocaleString() + " to " + last.toLocaleString() + " of " +
                state.total.toLocaleString()
            : "";
    }

    // A date-time comes as UTC in ISO form; it is shown in the browser's own time zone, to the
    // minute. Any other value is shown as it comes.
    function CellText(value) {
        if (value === undefined || value === null) return "";
        const text = String(value);
        const utc = /^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}(:\d{2}(\.\d+)?)?(Z|[+-]\d{2}:?\d{2})$/;
        const time = utc.test(text) ? new Date(text) : null;
        if (!time || isNaN(time.getTime())) return text;
        const two = (n) => String(n).padStart(2, "0");
        return time.getFullYear() + "-" + two(time.getMonth() + 1) + "-" + two(time.getDate()) +
            " " + two(time.getHours()) + ":" + two(time.getMinutes());
    }

    function ShowHeader(columns) {
        const row = $("hits").tHead.rows[0];
        const focused = document.activeElement && document.activeElement.dataset
            ? document.activeElement.dataset.sort : undefined;
        row.replaceChildren();
        for (const [field, heading] of columns) {
            const th = document.createElement("th");
            th.scope = "col";
            const button = document.createElement("button");
            button.type = "button";
            button.dataset.sort = field;
            button.textContent = heading;
            if (field === state.sort) {
                th.setAttribute("aria-sort", state.order === "asc" ? "ascending" : "descending");
                const arrow = document.createElement("span");
                arrow.setAttribute("aria-hidden", "true");
                arrow.textContent = state.order === "asc" ? " ▲" : " ▼";
                button.append(arrow);
            }
            button.addEventListener("click", () => Act(null, () => SortBy(field)));
            th.append(button);
            row.append(th);
            if (field === focused) button.focus();
        }
    }

    async function SortBy(field) {
        if (state.sort === field) {
            state.order = state.order === "asc" ? "desc" : "asc";
        } else {
            state.sort = field;
            state.order = "asc";
        }
        await LoadPage(0);
    }

    function UpdatePager() {
        $("previous").disabled = !state.sessionKey || state.page === 0;
        $("next").disabled = !state.sessionKey || !state.next;
    }

    // ---- saving and downloading -----------------------------------------------------------

    // The server names the new collection; the message says which it is.
    async function Save() {
        const saved = await Call("POST", "sessions/" + state.sessionKey + "/save", {});
        $("saved").textContent = "Saved " + CountText(saved.count) + " as the collection \"" +
            saved.name + "\" (key " + saved.collectionKey + ").";
    }

    // The file is fetched with the Authorization header (a plain link could not carry it) and
    // handed to the browser as a download.
    async function Download() {
        const response = await Fetch("GET", "sessions/" + state.sessionKey + "/hits.csv?" +
                                     HitsQuery({}));
        const blob = await response.blob();
        const url = URL.createObjectURL(blob);
        const link = document.createElement("a");
        link.href = url;
        link.download = "hits.csv";
        document.body.append(link);
        link.click();
        link.remove();
        setTimeout(() => URL.revokeObjectURL(url), 60000);
        $("saved").textContent = "Downloaded hits.csv (" + CountText(state.total) + ").";
    }

    // ---- wiring ---------------------------------------------------------------------------

    function Start() {
        BuildCriteria();
        $("zone").textContent = Intl.DateTimeFormat().resolvedOptions().timeZone;
        ShowSourcePart();
        UpdatePager();
        for (const radio of document.querySelectorAll("input[name=source]")) {
            radio.addEventListener("change", ShowSourcePart);
        }
        $("sign-in-form").addEventListener("submit", (event) => {
            event.preventDefault();
            const signIn = {
                token: $("token").value.trim(),
                session: $("session-name").value.trim(),
            };
            Act(event.submitter, () => SignIn(signIn));
        });
        $("sign-out").addEventListener("click", () => {
            ClearError();
            SignedOut();
        });
        $("search-form").addEventListener("submit", (event) => {
            event.preventDefault();
            Act($("run"), RunSearch);
        });
        $("previous").addEventListener("click", () => Act(null, async () => {
            await LoadPage(state.page - 1);
            if (state.page === 0) $("next").focus();
        }));
        $("next").addEventListener("click", () => Act(null, async () => {
            await LoadPage(state.page + 1);
            if (!state.next) $("previous").focus();
        }));
        $("save").addEventListener("click", () => Act($("save"), Save));
        $("download").addEventListener("click", () => Act($("download"), Download));

        const stored = sessionStorage.getItem(kStoreKey);
        if (stored) {
            Act(null, () => SignIn(JSON.parse(stored)));
        }
    }

    Start();
})();
