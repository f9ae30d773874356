-- The notebook schema, in the canonical dialect. Placeholders filled per backend by the host:
--   {pk}  an integer primary key that also takes explicit values
--   {ts}  a UTC date-time ('YYYY-MM-DD HH:MM:SS' text on SQLite, TIMESTAMPTZ in UTC sessions on
--         PostgreSQL)
-- Booleans are integers 0/1 on both backends. Names are unquoted lower case.
-- Statements are separated by lines holding only ";;" (trigger bodies hold plain semicolons).
-- A line "-- schema version N" starts the statements that bring a database from version N-1 to
-- N; the statements before the first such line make version 1. The audit triggers of the
-- criteria tables are backend-specific and belong to version 2 (the host writes them).

CREATE TABLE qv_schema_version (version INTEGER NOT NULL)
;;
-- People who log in; a user key is a grantee key.
CREATE TABLE eln_users (
    primary_key {pk},
    login VARCHAR(64) NOT NULL UNIQUE,
    first_name VARCHAR(128) NOT NULL,
    last_name VARCHAR(128) NOT NULL
)
;;
-- Groups are grantees too; a user is a grantee through every group it belongs to.
CREATE TABLE eln_groups (
    primary_key {pk},
    name VARCHAR(128) NOT NULL
)
;;
CREATE TABLE eln_group_members (
    group_key INTEGER NOT NULL,
    user_key INTEGER NOT NULL,
    PRIMARY KEY (group_key, user_key)
)
;;
-- Collections (notebook pages, experiments). A collection type is a collection whose key equals
-- its own type key. Owners are collections of the owner collection type named by last name.
CREATE TABLE eln_collections (
    section_set_key {pk},
    collection_type_key INTEGER NOT NULL,
    name VARCHAR(255) NOT NULL,
    owner_key INTEGER NOT NULL
)
;;
CREATE VIEW eln_collection_types AS
    SELECT section_set_key, name, owner_key FROM eln_collections
    WHERE section_set_key = collection_type_key
;;
-- Workflow states of a collection type; position 1 is the state a new collection starts in.
CREATE TABLE eln_states (
    primary_key {pk},
    collection_type_key INTEGER NOT NULL,
    name VARCHAR(128) NOT NULL,
    position INTEGER NOT NULL
)
;;
CREATE TABLE eln_transition_types (
    primary_key {pk},
    collection_type_key INTEGER NOT NULL,
    name VARCHAR(128) NOT NULL,
    source_state_key INTEGER,
    target_state_key INTEGER NOT NULL
)
;;
-- Every change of a collection is a version; its key is the key of the action that made it.
-- transition_type_key is set on state transitions. action_date is UTC.
CREATE TABLE qva_versions (
    primary_key {pk},
    collection_key INTEGER NOT NULL,
    action_date {ts} NOT NULL,
    user_key INTEGER NOT NULL,
    transition_type_key INTEGER,
    annotation VARCHAR(1000),
    annotation_required INTEGER NOT NULL DEFAULT 0,
    description VARCHAR(255)
)
;;
CREATE TABLE eln_section_types (
    primary_key {pk},
    name VARCHAR(128) NOT NULL
)
;;
-- Columns of a section type. class_name names the component class of the field object
-- ("QVSearchEngine9.CollectionQueryFactory") or is NULL for a plain text field.
CREATE TABLE eln_fields (
    primary_key {pk},
    section_type_key INTEGER NOT NULL,
    position INTEGER NOT NULL,
    name VARCHAR(128) NOT NULL,
    field_type VARCHAR(128) NOT NULL,
    class_name VARCHAR(128),
    config_xml TEXT
)
;;
-- version_created and version_deleted are version keys; version_deleted is NULL while the
-- section exists.
CREATE TABLE eln_sections (
    primary_key {pk},
    collection_key INTEGER NOT NULL,
    section_type_key INTEGER NOT NULL,
    position INTEGER NOT NULL,
    name VARCHAR(255) NOT NULL,
    version_created INTEGER NOT NULL,
    version_deleted INTEGER
)
;;
-- Grants of a collection to a grantee (a user or a group).
CREATE TABLE eln_grants (
    collection_key INTEGER NOT NULL,
    grantee_key INTEGER NOT NULL,
    PRIMARY KEY (collection_key, grantee_key)
)
;;
-- A search definition: its form is the live sections of collection_key, in position order.
CREATE TABLE eln_searches (
    primary_key {pk},
    collection_key INTEGER NOT NULL,
    title VARCHAR(255) NOT NULL,
    engine_class VARCHAR(128) NOT NULL,
    config_xml TEXT
)
;;
CREATE TABLE eln_sessions (
    primary_key {pk},
    user_key INTEGER NOT NULL,
    name VARCHAR(128),
    started {ts} NOT NULL,
    ended {ts}
)
;;
-- Write locks of sections: at most one session holds a section.
CREATE TABLE eln_section_locks (
    section_key INTEGER PRIMARY KEY,
    session_key INTEGER NOT NULL,
    acquired {ts} NOT NULL
)
;;
CREATE TABLE eln_hit_lists (
    session_key INTEGER NOT NULL,
    collection_key INTEGER NOT NULL,
    section_key INTEGER
)
;;
CREATE TABLE eln_saved_hit_lists (
    saved_section_key INTEGER NOT NULL,
    collection_key INTEGER NOT NULL,
    section_key INTEGER
)
;;
CREATE TABLE eln_collection_queries (
    section_key INTEGER NOT NULL,
    field_key INTEGER NOT NULL,
    is_name_search INTEGER NOT NULL,
    name_comparison VARCHAR(32),
    name_target VARCHAR(255),
    is_owners_name_search INTEGER NOT NULL,
    owners_name_comparison VARCHAR(32),
    owners_name_target VARCHAR(255),
    is_creation_date_search INTEGER NOT NULL,
    creation_date_comparison VARCHAR(32),
    creation_date_target {ts},
    creation_target_time_zone_bias INTEGER,
    is_modified_date_search INTEGER NOT NULL,
    modified_date_comparison VARCHAR(32),
    modified_date_target {ts},
    modified_target_time_zone_bias INTEGER,
    PRIMARY KEY (section_key, field_key)
)
;;
CREATE TABLE qva_collection_queries (
    action_key INTEGER NOT NULL,
    section_key INTEGER NOT NULL,
    field_key INTEGER NOT NULL,
    is_name_search INTEGER NOT NULL,
    name_comparison VARCHAR(32),
    name_target VARCHAR(255),
    is_owners_name_search INTEGER NOT NULL,
    owners_name_comparison VARCHAR(32),
    owners_name_target VARCHAR(255),
    is_creation_date_search INTEGER NOT NULL,
    creation_date_comparison VARCHAR(32),
    creation_date_target {ts},
    creation_target_time_zone_bias INTEGER,
    is_modified_date_search INTEGER NOT NULL,
    modified_date_comparison VARCHAR(32),
    modified_date_target {ts},
    modified_target_time_zone_bias INTEGER
)
;;
CREATE TABLE eln_state_queries (
    section_key INTEGER NOT NULL,
    field_key INTEGER NOT NULL,
    is_search INTEGER NOT NULL,
    name_comparison VARCHAR(32),
    target_name VARCHAR(255),
    target_date {ts},
    time_zone_bias INTEGER,
    PRIMARY KEY (section_key, field_key)
)
;;
CREATE TABLE qva_state_queries (
    action_key INTEGER NOT NULL,
    section_key INTEGER NOT NULL,
    field_key INTEGER NOT NULL,
    is_search INTEGER NOT NULL,
    name_comparison VARCHAR(32),
    target_name VARCHAR(255),
    target_date {ts},
    time_zone_bias INTEGER
)
;;
CREATE TABLE eln_collection_type_queries (
    section_key INTEGER NOT NULL,
    field_key INTEGER NOT NULL,
    is_search INTEGER NOT NULL,
    name_comparison VARCHAR(32),
    target_name VARCHAR(255),
    PRIMARY KEY (section_key, field_key)
)
;;
CREATE TABLE qva_collection_type_queries (
    action_key INTEGER NOT NULL,
    section_key INTEGER NOT NULL,
    field_key INTEGER NOT NULL,
    is_search INTEGER NOT NULL,
    name_comparison VARCHAR(32),
    target_name VARCHAR(255)
)
;;
-- Real collections only: collection-type rows are never hits.
CREATE VIEW qvv_collections AS
    SELECT section_set_key, collection_type_key, name, owner_key FROM eln_collections
    WHERE section_set_key <> collection_type_key
;;
-- Every live section of a real collection.
CREATE VIEW qvv_search_sections AS
    SELECT eln_sections.collection_key AS collection_key, eln_sections.primary_key AS section_key
    FROM eln_sections, eln_collections
    WHERE eln_sections.collection_key = eln_collections.section_set_key
      AND eln_sections.version_deleted IS NULL
      AND eln_collections.section_set_key <> eln_collections.collection_type_key
;;
-- Who may see a collection: grants to a user directly and through its groups.
CREATE VIEW qvv_collection_access AS
    SELECT collection_key, grantee_key FROM eln_grants
    UNION
    SELECT eln_grants.collection_key, eln_group_members.user_key
    FROM eln_grants, eln_group_members
    WHERE eln_grants.grantee_key = eln_group_members.group_key
;;
-- schema version 2
-- Indexes for the searches: versions by collection and date (creation, modification and state
-- as of a date), transitions, live sections by collection, access by grantee, hit lists by
-- session, audit rows by criteria row and action.
CREATE INDEX qva_versions_collection ON qva_versions (collection_key, action_date)
;;
CREATE INDEX qva_versions_transition ON qva_versions (transition_type_key)
;;
CREATE INDEX eln_sections_collection ON eln_sections (collection_key, version_deleted)
;;
CREATE INDEX eln_grants_grantee ON eln_grants (grantee_key)
;;
CREATE INDEX eln_group_members_user ON eln_group_members (user_key)
;;
CREATE INDEX eln_collections_type ON eln_collections (collection_type_key)
;;
CREATE INDEX eln_collections_owner ON eln_collections (owner_key)
;;
CREATE INDEX eln_states_type ON eln_states (collection_type_key, position)
;;
CREATE INDEX eln_fields_section_type ON eln_fields (section_type_key, position)
;;
CREATE INDEX eln_hit_lists_session ON eln_hit_lists (session_key, collection_key)
;;
CREATE INDEX eln_saved_hit_lists_saved ON eln_saved_hit_lists (saved_section_key)
;;
CREATE INDEX qva_collection_queries_row ON qva_collection_queries (section_key, field_key, action_key)
;;
CREATE INDEX qva_state_queries_row ON qva_state_queries (section_key, field_key, action_key)
;;
CREATE INDEX qva_collection_type_queries_row ON qva_collection_type_queries (section_key, field_key, action_key)
;;
-- schema version 3
-- Indexes of the version table chosen by measurement (bench/README.md).
-- The state of a collection as of a date asks, per collection, for its latest state transition
-- before the date, for the number of its transitions and for the first one: a partial index of
-- the transitions by collection and date answers each with one seek, without the table. Its
-- condition is written exactly as the searches write theirs ("NOT ... IS NULL"): SQLite uses a
-- partial index only for a query condition of the same form (PostgreSQL reads both forms).
-- Transitions by type carry collection and date, so the versions reached through a transition
-- type need no table row; the NULL part of the same index gives the latest edit of every
-- collection in collection order (modification date).
-- Versions that still lack a required annotation are few: a partial index lists them.
DROP INDEX qva_versions_transition
;;
CREATE INDEX qva_versions_transition ON qva_versions (transition_type_key, collection_key, action_date)
;;
CREATE INDEX qva_versions_state_changes ON qva_versions (collection_key, action_date, transition_type_key)
    WHERE NOT transition_type_key IS NULL
;;
CREATE INDEX qva_versions_unannotated ON qva_versions (collection_key, annotation, annotation_required)
    WHERE annotation IS NULL AND annotation_required = 1
;;
-- schema version 4
-- The access view, rewritten so that a search's condition on the grantee reaches into it. As a
-- UNION, SQLite (3.40) builds the whole view (every group grant times every member of the group,
-- deduplicated) for every search that reads it; into a UNION ALL it pushes the condition down.
-- The rows are those of the UNION, each (collection, grantee) once: direct grants are unique by
-- their primary key; a grant through groups is listed only when there is no direct grant of the
-- same pair, and only through the user's granted group of lowest key. The NOT EXISTS seeks use
-- the primary keys of eln_grants (collection_key, grantee_key) and eln_group_members (group_key,
-- user_key).
DROP VIEW qvv_collection_access
;;
CREATE VIEW qvv_collection_access AS
    SELECT collection_key, grantee_key FROM eln_grants
    UNION ALL
    SELECT g.collection_key, m.user_key
    FROM eln_grants g, eln_group_members m
    WHERE g.grantee_key = m.group_key
      AND NOT EXISTS (SELECT 1 FROM eln_grants d
                      WHERE d.collection_key = g.collection_key AND d.grantee_key = m.user_key)
      AND NOT EXISTS (SELECT 1 FROM eln_grants g2, eln_group_members m2
                      WHERE g2.collection_key = g.collection_key
                        AND g2.grantee_key = m2.group_key
                        AND m2.user_key = m.user_key AND m2.group_key < m.group_key)
;;
-- schema version 5
-- The access view as a question per collection and grantee. As a UNION ALL, SQLite (3.40) runs
-- every condition a search puts on the view's collection (a name scan, say) once in each branch;
-- here the search's conditions meet one join. The rows are the same for every grant of an
-- existing collection to a user or a group: a grantee sees a collection when the collection is
-- granted to it directly or to one of its groups. The grantees are a UNION, not a UNION ALL:
-- SQLite would lift a UNION ALL out of the view and run the whole search once per branch again;
-- a UNION of users and groups is a few hundred keys, built once per search. The two tests are
-- separate EXISTS so that each is a seek on both backends (the primary key of eln_grants; the
-- user's groups by eln_group_members_user, then their grant of the collection); PostgreSQL would
-- run an IN list of the user's groups inside the grant test as a scan per collection.
DROP VIEW qvv_collection_access
;;
CREATE VIEW qvv_collection_access AS
    SELECT c.section_set_key AS collection_key, p.grantee_key AS grantee_key
    FROM eln_collections c,
         (SELECT primary_key AS grantee_key FROM eln_users
          UNION
          SELECT primary_key FROM eln_groups) p
    WHERE EXISTS (SELECT 1 FROM eln_grants g
                  WHERE g.collection_key = c.section_set_key AND g.grantee_key = p.grantee_key)
       OR EXISTS (SELECT 1 FROM eln_grants g, eln_group_members m
                  WHERE g.collection_key = c.section_set_key AND g.grantee_key = m.group_key
                    AND m.user_key = p.grantee_key)
;;
-- schema version 6
-- Several programs use one notebook at a time. A user's open session of a name is one row, so
-- that two programs resuming it at once share it rather than each starting one: of open
-- sessions that share a user and a name, all but the newest are ended first. Keys come from a
-- sequence per table on PostgreSQL (the host adds them; host/db/KeySpaces).
UPDATE eln_sessions SET ended = started
WHERE ended IS NULL AND name IS NOT NULL
  AND primary_key < (SELECT MAX(s.primary_key) FROM eln_sessions s
                     WHERE s.user_key = eln_sessions.user_key AND s.name = eln_sessions.name
                       AND s.ended IS NULL)
;;
CREATE UNIQUE INDEX eln_sessions_open_name ON eln_sessions (user_key, name) WHERE ended IS NULL
;;
-- schema version 7
-- The results list counts a session's hits and reads them in keyset pages in list order
-- (collection key, section key): with the section key in the index both are read from the
-- index alone, without a table row per hit (bench/README.md, "The results list").
DROP INDEX eln_hit_lists_session
;;
CREATE INDEX eln_hit_lists_session ON eln_hit_lists (session_key, collection_key, section_key)
;;
-- schema version 8
-- Facts of each collection's versions, kept by triggers on qva_versions (the host writes them:
-- SchemaInstaller) in the same transaction as the versions, for any writer: the first version
-- (lowest key) and its date, the latest version that is not a state transition and its date,
-- the earliest date of any version and of any state transition. A collection without versions
-- has no row. They exist only for speed: every fact is a function of qva_versions, and the
-- creation and modification date searches and the "first state" part of the state search read
-- them instead of grouping every version of the notebook (docs/host-schema.md).
CREATE TABLE qv_collection_facts (
    collection_key INTEGER NOT NULL PRIMARY KEY,
    first_version_key INTEGER NOT NULL,
    created {ts} NOT NULL,
    last_edit_key INTEGER,
    modified {ts},
    first_action {ts} NOT NULL,
    first_transition {ts}
)
;;
CREATE INDEX qv_collection_facts_created ON qv_collection_facts (created, collection_key)
;;
CREATE INDEX qv_collection_facts_modified ON qv_collection_facts (modified, collection_key)
;;
-- schema version 9
-- Access tokens of the HTTP server (qvsearch token issues them, qvsearch serve checks them): a
-- token is "<token_id>.<secret>"; the notebook keeps the id, a random salt and the SHA-256 of
-- salt and secret, never the secret. A request with the token acts as user_key.
CREATE TABLE eln_access_tokens (
    token_id VARCHAR(32) NOT NULL PRIMARY KEY,
    user_key INTEGER NOT NULL,
    salt VARCHAR(64) NOT NULL,
    secret_hash VARCHAR(64) NOT NULL,
    created {ts} NOT NULL,
    revoked {ts}
)
;;
-- schema version 10
-- SQLite only (the host writes it: SchemaInstaller): the hit list's rows get a key that the
-- database chooses and never gives again (AUTOINCREMENT), and an updated row a new key. A search
-- that computed beside the write lock then knows that a session's rows are still those it read
-- from their count and their highest key, without comparing them row by row (SqliteHitListWrite).
-- schema version 11
-- What lists of hits are named by: the search that wrote a session's hit list, and the search
-- whose hits a saved hit list holds. The host writes a session's row in the transaction that
-- puts the session's hits in place (a hit list written by no named search has no row) and
-- copies it to the saved collection's row when the hits are saved; loading saved hits back
-- copies it the other way. search_version is the version (qva_versions key) of the search's
-- collection whose criteria the search ran with, NULL when it had none; searched is when it ran
-- (UTC). A search's row may outlive the search: readers join eln_searches for its title.
CREATE TABLE eln_hit_list_searches (
    session_key INTEGER NOT NULL PRIMARY KEY,
    search_key INTEGER NOT NULL,
    search_version INTEGER,
    searched {ts} NOT NULL
)
;;
CREATE TABLE eln_saved_hit_list_searches (
    collection_key INTEGER NOT NULL PRIMARY KEY,
    search_key INTEGER NOT NULL,
    search_version INTEGER,
    searched {ts} NOT NULL
)
